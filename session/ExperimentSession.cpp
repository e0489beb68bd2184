// The session's core: the record, the calculation and its recording, the unsaved-work question and the templates.
#include "session/ExperimentSession.h"

#include "base/AppFolders.h"
#include "base/CommandRunner.h"
#include "base/QuietUiServices.h"
#include "desktop/AutoSaver.h"
#include "experiment/ExperimentRecord.h"
#include "files/TemplateFile.h"
#include "lang/Language.h"
#include "records/ExperimentSnapshot.h"
#include "records/RecordKeeper.h"

#include <utility>

namespace {

const char16_t kUnsavedQuestion[] = u"你辛辛苦苦填入的数据没有保存，现在保存吗？";

} // namespace

ExperimentSession::ExperimentSession(UiServices& services, QObject* parent)
    : QObject(parent), m_services(services), m_record(std::make_unique<ExperimentRecord>(services)),
      m_keeper(std::make_unique<RecordKeeper>(services)), m_calculator(&CalculateResults)
{
    // Any change of what the calculation reads makes the last calculation stale; a new order ID or the saved state
    // does not.
    const auto stale = [this] { ForgetCalculation(); };
    ExperimentRecord* record = m_record.get();
    connect(record, &ExperimentRecord::textChanged, this, stale);
    connect(record, &ExperimentRecord::countChanged, this, stale);
    connect(record, &ExperimentRecord::testDateChanged, this, stale);
    connect(record, &ExperimentRecord::methodChanged, this, stale);
    connect(record, &ExperimentRecord::additionalSwitchChanged, this, stale);
    connect(record, &ExperimentRecord::sampleTableChanged, this, stale);
    connect(record, &ExperimentRecord::layoutCodeChanged, this, stale);
    connect(record, &ExperimentRecord::absorbanceChanged, this, stale);
    connect(record, &ExperimentRecord::modifiedChanged, this, &ExperimentSession::modifiedChanged);
}

ExperimentSession::~ExperimentSession()
{
    // The recovery keeper follows the record's signals; it goes first.
    delete m_autoSaver;
}

void ExperimentSession::SetCalculator(Calculator calculator)
{
    m_calculator = calculator ? std::move(calculator) : Calculator(&CalculateResults);
}

// ---------------------------------------------------------------------------------------------------------------
// Calculation and recording

void ExperimentSession::Calculate()
{
    RunCommand(m_services, [this] {
        const CalculationResult result = m_calculator(*m_record, m_services);
        m_result = ResultShownAfter(m_result, result);
        if (result.ReplacedResults()) {
            m_calculation = StoredCalculationOf(result);
            m_calculationCurrent = true;
            Q_EMIT resultsRenewed();
            RecordCalculation();
        }
        if (!result.ReachedReport()) {
            Q_EMIT calculationStopped(result.outcome);
            return;
        }
        Q_EMIT calculated();
    });
}

void ExperimentSession::ForgetCalculation()
{
    if (std::exchange(m_calculationCurrent, false))
        Q_EMIT calculationOutdated();
}

void ExperimentSession::RecordCalculation()
{
    // A calculated experiment gets its order ID now, so its calculation and later saves are one experiment.
    RecordSnapshot(ExperimentSectionText(*m_record), m_calculation, RevisionKind::Calculated);
}

void ExperimentSession::RecordSavedSection(const QString& sectionText)
{
    if (m_calculationCurrent) {
        RecordSnapshot(sectionText, m_calculation, RevisionKind::Saved);
        return;
    }
    QuietUiServices quiet;
    RecordSnapshot(sectionText, StoredCalculationOf(m_calculator(*m_record, quiet)), RevisionKind::Saved);
}

void ExperimentSession::RecordSnapshot(const QString& sectionText, const StoredCalculation& calculation,
                                       RevisionKind kind)
{
    QString reason;
    const std::optional<StoredExperiment> snapshot = SnapshotOfRecord(*m_record, sectionText, calculation, &reason);
    if (snapshot) {
        // While amending, the first change recorded is the amendment; the store refuses any other change of a
        // signed experiment.
        const RevisionNote note =
            m_amendReason ? RevisionNote{RevisionKind::Amended, *m_amendReason} : RevisionNote{kind, {}};
        m_keeper->RecordExperiment(*snapshot, note);
    } else {
        m_keeper->ShowRecordingFailure(reason);
    }
    RefreshSignOff(m_keeper->OpenStore());
    Q_EMIT recorded();
}

// ---------------------------------------------------------------------------------------------------------------
// New experiment and unsaved work

void ExperimentSession::ResetToNew()
{
    m_record->ResetToNew();
    m_fileName.clear();
    // A new experiment is the program's doing, not a change of the user's.
    m_record->MarkSaved();
    RefreshSignOff(nullptr);
}

bool ExperimentSession::StartNewExperiment()
{
    bool started = false;
    RunCommand(m_services, [this, &started] {
        if (!SettleUnsavedWork())
            return;
        ResetToNew();
        started = true;
        Q_EMIT newExperimentStarted();
    });
    return started;
}

bool ExperimentSession::IsModified() const
{
    return m_record->IsModified();
}

bool ExperimentSession::SettleUnsavedWork(SaveChoice* answer)
{
    if (!m_record->IsModified())
        return true;
    const SaveChoice choice = m_services.AskSaveChanges(Translate(kUnsavedQuestion));
    if (answer)
        *answer = choice;
    switch (choice) {
    case SaveChoice::Save:
        // As Ctrl+S: into the experiment's own file when it has one. A cancelled save dialog or a failed save keeps
        // the data where it is.
        if (!m_fileName.isEmpty())
            return SaveTo(m_fileName);
        return SaveToChosenFile() == SaveOutcome::Saved;
    case SaveChoice::DontSave:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

bool ExperimentSession::SettleBeforeClosing()
{
    bool mayClose = false;
    RunCommand(m_services, [this, &mayClose] {
        SaveChoice answer = SaveChoice::Save;
        mayClose = SettleUnsavedWork(&answer);
        // Work the user chose not to keep needs no recovery copy either.
        if (mayClose && answer == SaveChoice::DontSave && m_autoSaver)
            m_autoSaver->Discard();
    });
    return mayClose;
}

void ExperimentSession::DiscardUnsavedWork()
{
    if (m_autoSaver)
        m_autoSaver->Discard();
    m_record->MarkSaved();
}

// ---------------------------------------------------------------------------------------------------------------
// Templates

void ExperimentSession::SaveTemplate()
{
    RunCommand(m_services, [this] {
        FileDialogRequest request;
        request.title = Translate(u"保存项目配置模板");
        request.filter = Translate(u"项目配置文件 (*.etm)");
        request.defaultExt = QStringLiteral("etm");
        request.initialDir = ImportFolder();
        const QString& kitName = m_record->Text(ExperimentRecord::KitName);
        // The dialog appends ".etm".
        request.fileName = ::ProposedFileName(kitName.isEmpty() ? QStringLiteral("Template")
                                                                : m_record->Text(ExperimentRecord::ProductCode) +
                                                                      QLatin1Char('-') + kitName,
                                              QString(), 4);
        const QString path = m_services.SaveFileName(request);
        if (!path.isEmpty())
            ::SaveTemplate(*m_record, path, m_services);
    });
}

void ExperimentSession::ImportTemplate()
{
    RunCommand(m_services, [this] {
        FileDialogRequest request;
        request.title = Translate(u"导入项目配置文件");
        request.filter = Translate(u"项目配置文件 (*.etm)") + QStringLiteral(";;") + Translate(u"所有文件 (*.*)");
        request.defaultExt = QStringLiteral("etm");
        request.initialDir = ImportFolder();
        if (RefuseChangeWhileSigned())
            return;
        const QString path = m_services.OpenFileName(request);
        if (!path.isEmpty())
            ::ImportTemplate(*m_record, path, m_services);
    });
}
