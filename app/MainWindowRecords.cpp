// The main window's part in the experiment records: recording what is saved and calculated, the records tab, and
// opening or starting experiments from it.
#include "app/MainWindow.h"

#include "base/CommandRunner.h"
#include "base/UiServices.h"
#include "experiment/ExperimentEditor.h"
#include "experiment/ExperimentRecord.h"
#include "files/IniFile.h"
#include "lang/Language.h"
#include "qc/ControlTrendView.h"
#include "reader/ReaderWindow.h"
#include "records/ExperimentSnapshot.h"
#include "records/RecordImport.h"
#include "records/RecordKeeper.h"
#include "records/RecordsWindow.h"

void MainWindow::RecordExperiment()
{
    if (m_editor)
        m_keeper->RecordExperiment(m_editor->Record(), m_reader.data());
    if (m_trend)
        m_trend->Refresh();
}

void MainWindow::ShowRecords()
{
    if (!m_records) {
        m_records = new RecordsWindow(*m_keeper, m_services);
        connect(m_records, &RecordsWindow::openRequested, this, [this](const QString& orderId) {
            RunCommand(m_services, [this, orderId] { OpenRecordedExperiment(orderId); });
        });
        connect(m_records, &RecordsWindow::newExperimentRequested, this,
                [this] { RunCommand(m_services, [this] { StartNewExperiment(); }); });
        connect(m_records, &RecordsWindow::controlTrendRequested, this, &MainWindow::ShowControlTrend);
    }
    ShowInWorkspace(m_records, QStringLiteral("实验记录"));
}

bool MainWindow::OfferRecordsChoice(const QString& fileName)
{
    IniFile ini;
    if (ini.Read(fileName, nullptr) != IniFile::ReadResult::Loaded)
        return false;
    const QStringList sections = ini.SectionNames();
    if (sections.size() < 2 ||
        !m_services.AskYesNo(
            Translate(u"该文件含有%1个实验。是否载入实验记录，从中选择要打开的实验？\n点\"否\"打开第一个实验。")
                .arg(sections.size())))
        return false;
    RecordStore* store = m_keeper->Store();
    if (!store)
        return false;
    const ImportSummary summary = RecordImporter(*store).ImportFiles({fileName});
    if (!summary.storeFailure.isEmpty()) {
        m_keeper->ShowStoreFailure(summary.storeFailure);
        return false;
    }
    ShowRecords();
    m_records->ShowOnly(sections);
    return true;
}

void MainWindow::ShowEditorTab()
{
    CreateEditor();
    ShowInWorkspace(m_editor, QStringLiteral("实验设置"));
}

void MainWindow::OpenRecordedExperiment(const QString& orderId)
{
    if (!MayReplaceExperiment())
        return;
    RecordStore* store = m_keeper->Store();
    if (!store)
        return;
    const std::optional<StoredExperiment> experiment = store->Latest(orderId);
    if (!experiment) {
        m_keeper->ShowStoreFailure(store->LastError());
        return;
    }
    ShowEditorTab();
    LoadStoredExperiment(m_editor->Record(), *experiment, ReaderSettingsForLoading(m_reader, m_services));
    m_services.ShowMessage(Translate(u"加载成功"));
}

void MainWindow::StartNewExperiment()
{
    if (!MayReplaceExperiment())
        return;
    ShowEditorTab();
    m_editor->Record().ResetToNew();
    // A new experiment is the program's doing, not a change of the user's.
    m_editor->Record().MarkSaved();
}
