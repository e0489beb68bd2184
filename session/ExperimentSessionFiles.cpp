// The session's files: opening and saving experiments, the records' choice for files of several experiments, the
// files handed over by the desktop, the recent experiments and the recovery copy.
#include "session/ExperimentSession.h"

#include "base/AppFolders.h"
#include "base/CommandRunner.h"
#include "desktop/AutoSaver.h"
#include "desktop/DesktopSession.h"
#include "desktop/FilesToOpen.h"
#include "desktop/RecoveryOffer.h"
#include "experiment/ExperimentRecord.h"
#include "files/ExperimentFile.h"
#include "files/IniFile.h"
#include "files/TemplateFile.h"
#include "lang/Language.h"
#include "records/ExperimentSnapshot.h"
#include "records/RecordImport.h"
#include "records/RecordKeeper.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString EzzFilter()
{
    return Translate(u"EZZ 实验数据文件 (*.ezz)");
}

QStringList NativePaths(const QStringList& files)
{
    QStringList paths;
    for (const QString& file : files)
        paths.append(QDir::toNativeSeparators(file));
    return paths;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Opening

void ExperimentSession::OpenData()
{
    RunCommand(m_services, [this] {
        // Opening replaces the record, so unsaved work is offered for saving first; Cancel or a save that did not
        // happen stops the opening.
        if (!SettleUnsavedWork())
            return;
        FileDialogRequest request;
        request.filter = EzzFilter();
        request.defaultExt = QStringLiteral("ezz");
        request.initialDir = ExportFolder();
        const QString fileName = m_services.OpenFileName(request);
        if (!fileName.isEmpty() && !OfferRecordsChoice(fileName))
            LoadFile(fileName);
    });
}

bool ExperimentSession::OpenFile(const QString& fileName)
{
    bool opened = false;
    RunCommand(m_services, [&] { opened = LoadFile(fileName); });
    return opened;
}

bool ExperimentSession::LoadFile(const QString& fileName)
{
    Q_EMIT aboutToLoad(LoadSource::File);
    if (!LoadFromIni(*m_record, fileName, m_services))
        return false;
    m_fileName = fileName;
    NoteRecentFile(fileName);
    // A file of a signed experiment opens read-only like the recorded one.
    m_amendReason.reset();
    RefreshSignOff(m_keeper->StoreQuietly());
    Q_EMIT loaded();
    return true;
}

bool ExperimentSession::OfferRecordsChoice(const QString& fileName)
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
    Q_EMIT recordsChoiceWanted(sections);
    return true;
}

void ExperimentSession::OpenRecent(const QString& fileName)
{
    RunCommand(m_services, [this, fileName] {
        if (!QFileInfo(fileName).isFile()) {
            if (m_desktop)
                m_desktop->Recent().Remove(fileName);
            m_services.ShowMessage(
                Translate(u"文件“%1”已不存在，已从最近的实验中移除。").arg(QDir::toNativeSeparators(fileName)));
            return;
        }
        if (SettleUnsavedWork())
            LoadFile(fileName);
    });
}

void ExperimentSession::OpenFiles(const QStringList& files)
{
    RunCommand(m_services, [this, files] {
        const FilesToOpen sorted = SortFilesToOpen(files);
        if (!sorted.experiment.isEmpty()) {
            if (!SettleUnsavedWork())
                return;
            LoadFile(sorted.experiment);
        }
        if (!sorted.templateFile.isEmpty() && !RefuseChangeWhileSigned())
            ::ImportTemplate(*m_record, sorted.templateFile, m_services);
        if (!sorted.ignored.isEmpty())
            m_services.ShowMessage(
                Translate(u"只能同时打开一个实验，以下文件未打开：\n%1").arg(NativePaths(sorted.ignored).join(u'\n')));
    });
}

bool ExperimentSession::OpenRecorded(const QString& orderId)
{
    bool opened = false;
    RunCommand(m_services, [&] {
        if (!SettleUnsavedWork())
            return;
        RecordStore* store = m_keeper->Store();
        if (!store)
            return;
        const std::optional<StoredExperiment> experiment = store->Latest(orderId);
        if (!experiment) {
            m_keeper->ShowStoreFailure(store->LastError());
            return;
        }
        Q_EMIT aboutToLoad(LoadSource::Records);
        LoadStoredExperiment(*m_record, *experiment);
        m_fileName.clear();
        m_amendReason.reset();
        RefreshSignOff(store);
        opened = true;
        Q_EMIT loaded();
        m_services.ShowStatus(Translate(u"加载成功"));
    });
    return opened;
}

// ---------------------------------------------------------------------------------------------------------------
// Saving

ExperimentSession::SaveOutcome ExperimentSession::SaveAs()
{
    SaveOutcome outcome = SaveOutcome::Failed;
    RunCommand(m_services, [this, &outcome] { outcome = SaveToChosenFile(); });
    return outcome;
}

ExperimentSession::SaveOutcome ExperimentSession::Save()
{
    if (m_fileName.isEmpty())
        return SaveAs();
    return SaveTo(m_fileName) ? SaveOutcome::Saved : SaveOutcome::Failed;
}

ExperimentSession::SaveOutcome ExperimentSession::SaveToChosenFile()
{
    if (RefuseChangeWhileSigned())
        return SaveOutcome::Failed;
    FileDialogRequest request;
    request.filter = EzzFilter();
    request.defaultExt = QStringLiteral("ezz");
    request.initialDir = ExportFolder();
    request.fileName = ProposedFileName(*m_record);
    const QString fileName = m_services.SaveFileName(request);
    if (fileName.isEmpty())
        return SaveOutcome::Cancelled;
    return SaveTo(fileName) ? SaveOutcome::Saved : SaveOutcome::Failed;
}

bool ExperimentSession::SaveTo(const QString& fileName)
{
    bool written = false;
    RunCommand(m_services, [&] {
        if (RefuseChangeWhileSigned())
            return;
        QString sectionText;
        if (!SaveToFile(*m_record, fileName, m_services, &sectionText))
            return;
        m_services.ShowStatus(Translate(u"保存成功"));
        m_record->MarkSaved();
        m_fileName = fileName;
        NoteRecentFile(fileName);
        written = true;
        // The file is saved whatever happens to the records database; its failure is only reported.
        RecordSavedSection(sectionText);
        Q_EMIT saved(fileName);
    });
    return written;
}

QString ExperimentSession::ProposedFileName(const ExperimentRecord& record)
{
    // Empty parts are left out rather than leaving a name that starts with dashes; with neither a product code nor a
    // kit name the file is named for what it holds.
    QStringList parts;
    for (const ExperimentRecord::Field field : {ExperimentRecord::ProductCode, ExperimentRecord::KitName})
        if (!record.Text(field).trimmed().isEmpty())
            parts.append(record.Text(field));
    if (parts.isEmpty())
        parts.append(Translate(u"实验"));
    // A long kit name is cut, never the test date or the extension.
    return ::ProposedFileName(parts.join(QLatin1Char('-')), QLatin1Char('-') +
                                                                record.TestDate().toString(QStringLiteral("yyyyMMdd")) +
                                                                QStringLiteral(".ezz"));
}

// ---------------------------------------------------------------------------------------------------------------
// Recent experiments and the recovery copy

void ExperimentSession::AttachDesktop(DesktopSession& desktop)
{
    m_desktop = &desktop;
}

QStringList ExperimentSession::RecentFiles() const
{
    return m_desktop ? m_desktop->Recent().Files() : QStringList();
}

QStringList ExperimentSession::DropMissingRecentFiles()
{
    return m_desktop ? m_desktop->Recent().DropMissing() : QStringList();
}

void ExperimentSession::NoteRecentFile(const QString& fileName)
{
    if (m_desktop)
        m_desktop->Recent().Add(fileName);
}

void ExperimentSession::RestoreAndKeepRecoveryCopy()
{
    if (!m_desktop)
        return;
    const std::optional<RecoveryFile> copy = m_desktop->Recovery();
    if (!copy) {
        // No place for a copy: unsaved work is unprotected, and the user must know it.
        if (!m_desktop->RecoveryProblem().isEmpty())
            m_services.ShowMessage(m_desktop->RecoveryProblem());
        return;
    }
    RunCommand(m_services, [this, &copy] { OfferRecovery(*copy, *m_record, m_services); });
    if (m_autoSaver)
        return;
    m_autoSaver = new AutoSaver(*m_record, *copy, this);
    // Once per run of failures: unsaved work that is not protected must not go unnoticed.
    connect(m_autoSaver, &AutoSaver::recoveryProblem, this,
            [this](const QString& message) { m_services.ShowMessage(message); });
}
