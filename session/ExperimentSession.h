#pragma once

#include "base/UiServices.h"
#include "calc/ResultCalculation.h"
#include "records/AuditEntry.h"
#include "records/StoredExperiment.h"
#include "report/ResultReport.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AutoSaver;
class DesktopSession;
class ExperimentRecord;
class RecordKeeper;
class RecordStore;

// The work on the one open experiment: it owns the record and does what the user asks of it (calculate, open, save,
// import and export templates), keeps the last calculation, records experiments in the records database, asks about
// unsaved work, and keeps the recovery copy and the recent experiments when a desktop session is attached. It knows
// no windows: it speaks to the user through the services only, and windows follow its signals.
//
// Every public command runs as one user command (RunCommand): no exception leaves it.
class ExperimentSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ExperimentSession)

public:
    // How a save attempt ended; a failure has shown its message already.
    enum class SaveOutcome { Saved, Cancelled, Failed };
    // Where an experiment about to fill the record comes from.
    enum class LoadSource { File, Records };
    // Runs one calculation of the record; the program's is CalculateResults. Tests install their own to watch it.
    using Calculator = std::function<CalculationResult(const ExperimentRecord&, UiServices&)>;

    explicit ExperimentSession(UiServices& services, QObject* parent = nullptr);
    ~ExperimentSession() override;

    ExperimentRecord& Record() const { return *m_record; }
    UiServices& Services() const { return m_services; }
    // The records database link: every calculation that renews the results and every save is recorded there.
    RecordKeeper& Keeper() const { return *m_keeper; }
    void SetCalculator(Calculator calculator);

    // --- calculation ---
    // The calculate command. A calculation that renews the results is recorded (resultsRenewed, then recorded); one
    // that reaches its report emits calculated, any other calculationStopped.
    void Calculate();
    // The results shown after the last calculation: its rows, and the CV and histogram of the last one that reached
    // its report (empty before).
    const CalculationResult& Result() const { return m_result; }
    const HistogramData& Histogram() const { return m_result.histogram; }

    // --- a new experiment, opening and saving ---
    // Back to a new experiment, as the program starts: no question, nothing unsaved afterwards.
    void ResetToNew();
    // The same on the user's request, after the unsaved-work question; false when the user kept the work.
    bool StartNewExperiment();
    // Open Data: the unsaved-work question, the file dialog, then the file (a file of several experiments may be
    // chosen from in the records instead, see recordsChoiceWanted).
    void OpenData();
    // Loads the file's first experiment without asking about unsaved work; true when it was loaded.
    bool OpenFile(const QString& fileName);
    // An entry of the recent experiments; a file that is gone is dropped from the list with a message.
    void OpenRecent(const QString& fileName);
    // Files from the command line, the file manager or a drop: the first experiment file opens as Open Data does
    // (asking first about unsaved work), then the first template is imported into it; others are named as not
    // opened.
    void OpenFiles(const QStringList& files);
    // The latest revision of a recorded experiment, after the unsaved-work question; true when it was loaded.
    bool OpenRecorded(const QString& orderId);
    // Save Data: the save dialog with the proposed name in the export folder, then SaveTo.
    SaveOutcome SaveAs();
    // Saves into the file the experiment was opened from or last saved to, without a dialog; SaveAs when there is
    // none (a new experiment, one from the records).
    SaveOutcome Save();
    // The experiment's file: the one it was opened from or last saved to; empty for a new or recorded one.
    const QString& FileName() const { return m_fileName; }
    // Writes the experiment into the file, says so, marks the record saved and records it; false after showing why
    // writing failed.
    bool SaveTo(const QString& fileName);
    // product code-kit name-test date (yyyyMMdd).ezz, made safe to stand as a file name and cut to its length.
    static QString ProposedFileName(const ExperimentRecord& record);

    // --- templates ---
    // Asks for a template file in the import folder and saves the kit and judgment settings there.
    void SaveTemplate();
    // Asks for a template (or experiment) file and imports its kit and judgment settings.
    void ImportTemplate();

    // --- unsaved work ---
    bool IsModified() const;
    // Asks Save / Don't Save / Cancel when the record holds unsaved data; true when the caller may go on (nothing
    // unsaved, saved, or discarded by choice). answer, when given, receives the user's choice if one was asked.
    bool SettleUnsavedWork(SaveChoice* answer = nullptr);
    // The same before the program closes: work the user chose not to keep loses its recovery copy too.
    bool SettleBeforeClosing();
    // The user threw the unsaved work away (closing the editor without saving): nothing is unsaved any more and
    // the recovery copy goes.
    void DiscardUnsavedWork();

    // --- the desktop session: recent experiments and the recovery copy ---
    // Without one, neither is kept. The desktop session must outlive this object.
    void AttachDesktop(DesktopSession& desktop);
    bool HasDesktop() const { return m_desktop != nullptr; }
    // The recent experiments, newest first.
    QStringList RecentFiles() const;
    // Removes the recent files that no longer exist and returns them.
    QStringList DropMissingRecentFiles();
    // At start-up, with the new experiment in place: offers to restore the recovery copy a previous run left, then
    // keeps this run's copy while the experiment has unsaved changes.
    void RestoreAndKeepRecoveryCopy();
    // Keeps the recovery copy; null without a desktop session, a recovery slot, or before RestoreAndKeepRecoveryCopy.
    AutoSaver* RecoveryKeeper() const { return m_autoSaver; }

    // --- review and sign-off ---
    // Where the open experiment stands in the records; nothing while it is not recorded (or the records cannot be
    // read). Looked up when an experiment is loaded, recorded or signed.
    const std::optional<ExperimentStatus>& SignOff() const { return m_signOff; }
    // Signed and not being amended: the editor shows it read-only, and saving it or importing into it is refused.
    bool IsReadOnly() const;
    // The reason given by "修改" while the experiment is being amended; nothing otherwise.
    const std::optional<QString>& AmendmentReason() const { return m_amendReason; }
    // What the banner over the experiment says: who signed it, with what meaning and when, while it is read-only;
    // that it is being amended and why; empty for a draft.
    QString SignOffBanner() const;
    // The footer of the experiment's report: its signature and fingerprint, or "Not released".
    ReportSignOff ReportSignOffNow() const;
    // "审核签发": signs the recorded revision of the experiment on screen after asking for the meaning (and, on a
    // server, the password). The experiment must be recorded as it stands: one changed since its last recording is
    // sent back to be calculated first.
    void ReviewAndSign();
    // Shows why a signed experiment cannot be changed now and returns true, or returns false when it may be (for
    // commands that bring data into the record: reader, absorbance files, templates).
    bool RefuseChangeWhileSigned();
    // Whether the results shown are those of the record as it stands (nothing the calculation reads has changed).
    bool IsCalculationCurrent() const { return m_calculationCurrent; }
    // The experiment of that order ID was signed elsewhere (the records window): the open one turns read-only if it
    // is that experiment.
    void NoteSigned(const QString& orderId);
    // "修改": asks why a signed experiment is changed and makes it editable. The next recording of it (a calculation
    // or a save) is the amendment that carries the reason and clears the signature; until then nothing is recorded
    // and it stays signed.
    void Amend();

Q_SIGNALS:
    // A calculation reached its report: Histogram and the record's results are new.
    void calculated();
    // A calculation stopped before its report (a report on screen belongs to an earlier calculation).
    void calculationStopped(CalculationResult::Outcome outcome);
    // Something the last calculation read has changed: its results and report no longer show the record.
    void calculationOutdated();
    // A calculation passed the layout check and renewed the results, valid or not.
    void resultsRenewed();
    // The experiment was recorded (or recording was tried) after a calculation or a save.
    void recorded();
    // An experiment is about to fill the record.
    void aboutToLoad(ExperimentSession::LoadSource source);
    // An experiment was loaded from a file or the records.
    void loaded();
    // The user started a new experiment in place of the open one.
    void newExperimentStarted();
    void saved(const QString& fileName);
    void modifiedChanged(bool modified);
    // Open Data met a file of several experiments and loaded them into the records: the user chooses there.
    void recordsChoiceWanted(const QStringList& orderIds);
    // The experiment's standing in the records, its read-only state or its amendment changed.
    void signOffChanged();

private:
    bool LoadFile(const QString& fileName);
    bool OfferRecordsChoice(const QString& fileName);
    SaveOutcome SaveToChosenFile();
    void NoteRecentFile(const QString& fileName);
    // Recording: after a calculation with its result, after a save with the section text the file holds.
    void RecordCalculation();
    void RecordSavedSection(const QString& sectionText);
    void RecordSnapshot(const QString& sectionText, const StoredCalculation& calculation, RevisionKind kind);
    void ForgetCalculation();
    // Looks up the open experiment's standing in the store given (none: forgotten) and tells the windows.
    void RefreshSignOff(RecordStore* store);
    // The record on screen is the latest revision the records hold of it.
    bool ShowsRecordedRevision() const;

    UiServices& m_services;
    std::unique_ptr<ExperimentRecord> m_record;
    std::unique_ptr<RecordKeeper> m_keeper;
    Calculator m_calculator;
    DesktopSession* m_desktop = nullptr;
    AutoSaver* m_autoSaver = nullptr;
    CalculationResult m_result;
    // The last calculation that renewed the results, as the records keep it; current while nothing it reads has
    // changed since.
    StoredCalculation m_calculation;
    bool m_calculationCurrent = false;
    QString m_fileName;
    std::optional<ExperimentStatus> m_signOff;
    std::optional<QString> m_amendReason;
};
