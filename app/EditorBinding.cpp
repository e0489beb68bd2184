/*
 * Connects an ExperimentEditor's request signals to the matching ExperimentSession slots, and the
 * session's signals back to updates of the editor. The sign-off banner and the read-only state are
 * pushed once straight away, so the editor matches the session before any signOffChanged arrives;
 * each later change pushes both again. The lambdas use the editor as their connection context, so
 * Qt drops them when the editor is destroyed.
 */
#include "app/EditorBinding.h"

#include "experiment/ExperimentEditor.h"
#include "session/ExperimentSession.h"

void BindEditorToSession(ExperimentEditor& editor, ExperimentSession& session)
{
    QObject::connect(&editor, &ExperimentEditor::calculateRequested, &session, &ExperimentSession::Calculate);
    QObject::connect(&editor, &ExperimentEditor::saveTemplateRequested, &session, &ExperimentSession::SaveTemplate);
    QObject::connect(&editor, &ExperimentEditor::importTemplateRequested, &session, &ExperimentSession::ImportTemplate);
    QObject::connect(&editor, &ExperimentEditor::unsavedWorkDiscarded, &session,
                     &ExperimentSession::DiscardUnsavedWork);
    QObject::connect(&editor, &ExperimentEditor::signRequested, &session, &ExperimentSession::ReviewAndSign);
    QObject::connect(&editor, &ExperimentEditor::amendRequested, &session, &ExperimentSession::Amend);
    // The lambda captures both objects by reference and reads the session's current state on each
    // call, not the state at connection time.
    const auto showSignOff = [&editor, &session] { editor.ShowSignOff(session.SignOffBanner(), session.IsReadOnly()); };
    QObject::connect(&session, &ExperimentSession::signOffChanged, &editor, showSignOff);
    showSignOff();
    QObject::connect(&session, &ExperimentSession::calculationStopped, &editor,
                     [&editor](CalculationResult::Outcome outcome) {
                         using Outcome = CalculationResult::Outcome;
                         // A layout error focuses the layout grid, and a saturated or unreadable
                         // well focuses the absorbance grid; any other outcome leaves the focus
                         // where it is.
                         if (outcome == Outcome::LayoutError)
                             editor.FocusGrid(ExperimentEditor::PlateGrid::Layout);
                         if (outcome == Outcome::SaturatedWell || outcome == Outcome::UnreadableWell)
                             editor.FocusGrid(ExperimentEditor::PlateGrid::Absorbances);
                     });
}
