#pragma once

class UiServices;

// Commits the cell being typed in (in any item view of the window that has the focus) and closes its editor, so that
// a command started by a key, without leaving the cell, works on what was typed. A value the cell refuses keeps its
// editor open and is named in a message; the answer is then false and the command must not run. True when no cell
// was being edited. Installed as the prelude of every user command.
bool CommitPendingEdit(UiServices& services);
