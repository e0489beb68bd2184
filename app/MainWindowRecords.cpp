// The main window's part in the experiment records: the records tab, and opening or starting experiments from it.
#include "app/MainWindow.h"

#include "experiment/ExperimentEditor.h"
#include "lang/Language.h"
#include "records/RecordsWindow.h"

// The records tab is built once, with its requests wired to the session or to this window, and it
// is brought forward on every call.
void MainWindow::ShowRecords()
{
    if (!m_records) {
        m_records = new RecordsWindow(m_session->Keeper(), m_services);
        connect(m_records, &RecordsWindow::openRequested, m_session.get(), &ExperimentSession::OpenRecorded);
        connect(m_records, &RecordsWindow::newExperimentRequested, this, [this] {
            // The editor tab comes forward only when the session starts the new experiment;
            // otherwise the records tab stays in front.
            if (m_session->StartNewExperiment())
                ShowEditorTab();
        });
        connect(m_records, &RecordsWindow::controlTrendRequested, this, &MainWindow::ShowControlTrend);
        connect(m_records, &RecordsWindow::experimentSigned, m_session.get(), &ExperimentSession::NoteSigned);
    }
    ShowInWorkspace(m_records, QStringLiteral("实验记录"));
}

void MainWindow::ShowRecordsOf(const QStringList& orderIds)
{
    // This runs first so that m_records exists before its filter is set.
    ShowRecords();
    m_records->ShowOnly(orderIds);
}

void MainWindow::ShowEditorTab()
{
    CreateEditor();
    ShowInWorkspace(m_editor, QStringLiteral("实验设置"));
}
