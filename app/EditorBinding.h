#pragma once

class ExperimentEditor;
class ExperimentSession;

// Wires the editor's requests to the session that owns its record, and the session's answers back to the editor (a
// calculation that stopped at the plate focuses the grid to correct, a signed experiment shows read-only under its
// banner). The connections end with the editor.
void BindEditorToSession(ExperimentEditor& editor, ExperimentSession& session);
