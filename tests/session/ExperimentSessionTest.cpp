// The work on the open experiment without any window: opening, editing, calculating, saving, failing to save, recording
// and the unsaved-work question, with scripted dialogs, real files and a records database in a temporary folder.
#include "SpExample.h"

#include "base/Clock.h"
#include "desktop/AutoSaver.h"
#include "desktop/DesktopSession.h"
#include "experiment/ExperimentRecord.h"
#include "files/ExperimentFile.h"
#include "files/IniFile.h"
#include "lang/Language.h"
#include "records/RecordKeeper.h"
#include "session/ExperimentSession.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QDateTime kNow(QDate(2024, 5, 31), QTime(17, 0));

// The fixed moment that SetUp hands to Clock, so every time stamp a test records or compares is
// the same on each run.
class ExperimentSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Messages and statuses are compared as English text; TearDown sets English again because
        // the LanguageSwitched case turns it off.
        SetEnglish(true);
        Clock::SetFixed(kNow);
        ASSERT_TRUE(m_dir.isValid());
        RecordLocation records;
        records.path = PathIn(QStringLiteral("records.sqlite"));
        // The records location is set before any calculation or save, so every revision a test
        // makes lands in the temporary database.
        m_session.Keeper().SetLocation(records);
        // Every calculation the session runs, the one it reports and the quiet one a save may need, is counted.
        m_session.SetCalculator([this](const ExperimentRecord& record, UiServices& services) {
            ++m_calculations;
            return CalculateResults(record, services);
        });
    }

    void TearDown() override
    {
        // Undone here so the fixed time and a switched language do not carry over into later
        // tests.
        Clock::SetFixed(QDateTime());
        SetEnglish(true);
    }

    QString PathIn(const QString& name) const { return m_dir.filePath(name); }
    ExperimentRecord& Record() { return m_session.Record(); }
    RecordStore& Store() { return *m_session.Keeper().Store(); }
    // Counts the stored revisions of the current order ID, giving -1 when the store returns no
    // list at all, so "nothing stored" is told apart from an empty list.
    int Revisions()
    {
        const auto revisions = Store().Revisions(Record().OrderId());
        return revisions ? static_cast<int>(revisions->size()) : -1;
    }

    // A path no save can write: its folder is a file.
    QString UnwritablePath()
    {
        // Opening for writing creates an empty regular file named blocker; the returned path then
        // needs blocker to be a folder, which it cannot be. The QFile closes at the end of scope,
        // but the file stays.
        QFile blocker(PathIn(QStringLiteral("blocker")));
        EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
        return PathIn(QStringLiteral("blocker/experiment.ezz"));
    }

    QTemporaryDir m_dir;
    ScriptedServices m_services;
    // Declared after m_services so the services exist before the session that is built on them,
    // and outlive it on destruction.
    ExperimentSession m_session{m_services};
    int m_calculations = 0;
};

// A single Calculate must run the calculator once, even though it both reports the result and
// records it, and must emit its three signals in the order renewed, recorded, calculated.
TEST_F(ExperimentSessionTest, CalculatingRecordsTheResultJustMadeWithoutCalculatingAgain)
{
    FillSpExample(Record());
    QStringList order;
    QObject::connect(&m_session, &ExperimentSession::resultsRenewed, [&] { order << "renewed"; });
    QObject::connect(&m_session, &ExperimentSession::recorded, [&] { order << "recorded"; });
    QObject::connect(&m_session, &ExperimentSession::calculated, [&] { order << "calculated"; });

    m_session.Calculate();

    EXPECT_EQ(m_calculations, 1);
    EXPECT_EQ(order, QStringList({"renewed", "recorded", "calculated"}));
    EXPECT_TRUE(m_services.messages.isEmpty());
    EXPECT_FALSE(m_session.Histogram().IsEmpty());
    // The order ID is given when the experiment is first recorded; the later lookups in the store
    // depend on it.
    ASSERT_FALSE(Record().OrderId().isEmpty()) << "a calculated experiment has its order ID from then on";
    const auto latest = Store().Latest(Record().OrderId());
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->calculation.validity, Validity::Valid);
    EXPECT_EQ(latest->calculation.positive, 1.2);
    ASSERT_EQ(latest->calculation.rows.size(), 4);
    EXPECT_EQ(latest->calculation.rows[2].judgmentText, "+");
    // The stored section text starts with the INI header for the order ID followed by CRLF, as
    // written in a file.
    EXPECT_TRUE(latest->sectionText.startsWith("[" + Record().OrderId() + "]\r\n"));
}

// One scenario of calculating, changing something, then saving, with the calculation count and
// revision count the save must end with.
struct SaveAfterCalculationCase
{
    const char* name;
    void (*between)(ExperimentRecord&); // what happens between the calculation and the save
    int calculations;                   // calculations in all, the one of the calculate command included
    // Stored revisions of the order ID after the save.
    int revisions;
};

class SaveAfterCalculation : public ExperimentSessionTest,
                             public ::testing::WithParamInterface<SaveAfterCalculationCase>
{
};

// With nothing changed, the save reuses the result of Calculate (1 calculation, 1 revision); an
// edit such as a new reviewer makes the save calculate again and record a second revision (2 and
// 2).
TEST_P(SaveAfterCalculation, RecordsTheFileSectionAndReusesACalculationThatIsStillCurrent)
{
    const SaveAfterCalculationCase& c = GetParam();
    FillSpExample(Record());
    m_session.Calculate();
    c.between(Record());
    const QString path = PathIn(QStringLiteral("saved.ezz"));

    EXPECT_TRUE(m_session.SaveTo(path));

    EXPECT_EQ(m_calculations, c.calculations);
    EXPECT_EQ(Revisions(), c.revisions);
    EXPECT_FALSE(Record().IsModified());
    const auto latest = Store().Latest(Record().OrderId());
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->calculation.validity, Validity::Valid);
    EXPECT_EQ(latest->facts.reviewer, Record().Text(ExperimentRecord::Reviewer));
    IniFile file;
    // The saved file is read back so the recorded section can be compared with what is actually on
    // disk.
    ASSERT_EQ(file.Read(path, nullptr), IniFile::ReadResult::Loaded);
    EXPECT_EQ(latest->sectionText, file.SectionText(Record().OrderId())) << "the section as the file holds it";
}

// The name lambda turns each case's name into the test name shown in the test output.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveAfterCalculation,
    ::testing::Values(
        SaveAfterCalculationCase{"NothingChanged", [](ExperimentRecord&) {}, 1, 1},
        SaveAfterCalculationCase{"ReviewerTyped",
                                 [](ExperimentRecord& r) { r.SetText(ExperimentRecord::Reviewer, "Chen"); }, 2, 2},
        SaveAfterCalculationCase{"AbsorbanceTyped", [](ExperimentRecord& r) { r.SetAbsorbance(7, 0, "0.17"); }, 2, 2},
        // The rows keep the language the user saw them in.
        SaveAfterCalculationCase{"LanguageSwitched", [](ExperimentRecord&) { SetEnglish(false); }, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A layout code P at position (0, 5) makes the example plate's layout invalid, so the calculation
// stops with LayoutError.
TEST_F(ExperimentSessionTest, ALayoutErrorStopsBeforeTheResultsAndRecordsNothing)
{
    FillSpExample(Record());
    Record().SetLayoutCode(0, 5, QStringLiteral("P"));
    QList<CalculationResult::Outcome> stops;
    QObject::connect(&m_session, &ExperimentSession::calculationStopped,
                     [&](CalculationResult::Outcome outcome) { stops << outcome; });
    QSignalSpy recorded(&m_session, &ExperimentSession::recorded);

    m_session.Calculate();

    EXPECT_EQ(stops, QList<CalculationResult::Outcome>{CalculationResult::Outcome::LayoutError});
    EXPECT_EQ(recorded.count(), 0);
    EXPECT_EQ(m_services.messages.size(), 1);
    // No order ID shows that nothing was recorded, since an ID is given only when the experiment
    // is recorded.
    EXPECT_TRUE(Record().OrderId().isEmpty());
}

TEST_F(ExperimentSessionTest, SavedFileOpensAgainAndJoinsTheRecentExperiments)
{
    // A desktop session with its configuration file and recovery folder inside the temporary
    // folder; attaching it lets the session keep a list of recent files.
    DesktopSession desktop({PathIn(QStringLiteral("config/corvane-elisa.ini")), PathIn(QStringLiteral("recovery"))});
    m_session.AttachDesktop(desktop);
    FillSpExample(Record());
    const QString path = PathIn(QStringLiteral("plate.ezz"));
    ASSERT_TRUE(m_session.SaveTo(path));
    EXPECT_TRUE(m_services.TakeMessages().isEmpty());
    EXPECT_EQ(m_services.statuses.constLast(), "Saved successfully");
    // No Calculate was called, yet one calculation ran: the save itself calculated what it wrote.
    EXPECT_EQ(m_calculations, 1) << "the save records the calculation of what it wrote";

    m_session.ResetToNew();
    // An edit to the new experiment before opening; after the open, the record must hold the
    // file's values and count as unmodified.
    Record().SetText(ExperimentRecord::Tester, QStringLiteral("someone else"));
    QSignalSpy loaded(&m_session, &ExperimentSession::loaded);
    EXPECT_TRUE(m_session.OpenFile(path));

    EXPECT_EQ(loaded.count(), 1);
    EXPECT_TRUE(m_services.TakeMessages().isEmpty());
    EXPECT_EQ(m_services.statuses.constLast(), "Loaded successfully");
    EXPECT_EQ(Record().Text(ExperimentRecord::KitName), QStringLiteral("PRRS Antibody"));
    EXPECT_EQ(Record().Absorbance(4, 0), QStringLiteral("0.50"));
    EXPECT_FALSE(Record().IsModified());
    // The save and the open used the same path, and the list holds it only once.
    EXPECT_EQ(m_session.RecentFiles(), QStringList{path});
}

// One way a save can fail, and text the error message must contain.
struct FailedSaveCase
{
    const char* name;
    bool fullDevice; // /dev/full; otherwise a path whose folder is a file
    // An empty reason is contained in any message, so the folder case checks only the message's
    // opening.
    const char* reason;
};

class FailedSave : public ExperimentSessionTest, public ::testing::WithParamInterface<FailedSaveCase>
{
};

TEST_P(FailedSave, ShowsWhyKeepsTheWorkUnsavedAndRecordsNothing)
{
    const FailedSaveCase& c = GetParam();
    const QFileInfo device(QStringLiteral("/dev/full"));
    // Skipped where /dev/full is missing or is an ordinary file, since only the real device makes
    // every write fail with a full disk.
    if (c.fullDevice && (!device.exists() || device.isFile()))
        GTEST_SKIP() << "this system has no /dev/full device";
    FillSpExample(Record());
    const QString path = c.fullDevice ? QStringLiteral("/dev/full") : UnwritablePath();
    // SaveAs takes its target from this scripted save-dialog answer.
    m_services.saveAnswers.enqueue(path);
    QSignalSpy saved(&m_session, &ExperimentSession::saved);

    EXPECT_EQ(m_session.SaveAs(), ExperimentSession::SaveOutcome::Failed);

    ASSERT_EQ(m_services.messages.size(), 1);
    // The message names the path in quotes on its first line and gives the reason after the line
    // break.
    EXPECT_TRUE(m_services.messages.constFirst().startsWith(QStringLiteral("Cannot save the file \"%1\".\n").arg(path)))
        << m_services.messages.constFirst().toStdString();
    EXPECT_TRUE(m_services.messages.constFirst().contains(QLatin1String(c.reason)));
    EXPECT_TRUE(Record().IsModified());
    EXPECT_EQ(saved.count(), 0);
    // No calculation ran and nothing was stored, unlike the successful save, which calculates and
    // records once.
    EXPECT_EQ(m_calculations, 0);
    EXPECT_FALSE(Store().Latest(Record().OrderId()));
}

INSTANTIATE_TEST_SUITE_P(Targets, FailedSave,
                         ::testing::Values(FailedSaveCase{"FolderIsAFile", false, ""},
                                           FailedSaveCase{"DeviceIsFull", true, "No space left on device"}),
                         [](const auto& info) { return std::string(info.param.name); });

// One answer sequence for the unsaved-work question asked before the program closes, with what
// must follow.
struct UnsavedWorkCase
{
    const char* name;
    bool edited;
    QList<SaveChoice> answers;
    QStringList saveAnswers; // "" cancels the dialog
    // Whether closing may go on.
    bool goesOn;
    bool unsavedAfter;
    bool copyKept; // the recovery copy, when the program closes
};

class UnsavedWork : public ExperimentSessionTest, public ::testing::WithParamInterface<UnsavedWorkCase>
{
};

// Each case reaches SettleBeforeClosing with a recovery copy on disk when there was an edit, then
// checks the answer consumed, the record, the modified flag and whether that copy survived.
TEST_P(UnsavedWork, TheQuestionDecidesWhetherTheWorkIsKeptSavedOrGivenUp)
{
    const UnsavedWorkCase& c = GetParam();
    DesktopSession desktop({PathIn(QStringLiteral("config/corvane-elisa.ini")), PathIn(QStringLiteral("recovery"))});
    m_session.AttachDesktop(desktop);
    m_session.ResetToNew();
    // This is what creates the recovery keeper that the checks below rely on.
    m_session.RestoreAndKeepRecoveryCopy();
    ASSERT_NE(m_session.RecoveryKeeper(), nullptr);
    if (c.edited) {
        Record().SetText(ExperimentRecord::KitName, QStringLiteral("draft"));
        // Writes the recovery copy at once, so the copyKept check has a file to find or miss.
        ASSERT_TRUE(m_session.RecoveryKeeper()->WriteNow());
    }
    for (SaveChoice answer : c.answers)
        m_services.saveChoices.enqueue(answer);
    for (const QString& answer : c.saveAnswers)
        m_services.saveAnswers.enqueue(answer.isEmpty() ? answer : PathIn(answer));

    EXPECT_EQ(m_session.SettleBeforeClosing(), c.goesOn);

    EXPECT_EQ(m_services.questions.size(), c.edited ? 1 : 0);
    // Every scripted answer was used, so the session asked exactly as often as each case expects.
    EXPECT_TRUE(m_services.saveChoices.isEmpty() && m_services.saveAnswers.isEmpty());
    EXPECT_EQ(Record().Text(ExperimentRecord::KitName), c.edited ? QStringLiteral("draft") : QString());
    EXPECT_EQ(m_session.IsModified(), c.unsavedAfter);
    // The copy survives only when closing is stopped (Cancel, or a cancelled save dialog); after
    // Don't Save or a real save it is gone.
    EXPECT_EQ(m_session.RecoveryKeeper()->File().Exists(), c.copyKept);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UnsavedWork,
    ::testing::Values(UnsavedWorkCase{"NothingUnsaved", false, {}, {}, true, false, false},
                      UnsavedWorkCase{"DontSave", true, {SaveChoice::DontSave}, {}, true, true, false},
                      UnsavedWorkCase{"Cancel", true, {SaveChoice::Cancel}, {}, false, true, true},
                      UnsavedWorkCase{"SaveDialogCancelled", true, {SaveChoice::Save}, {""}, false, true, true},
                      UnsavedWorkCase{"Saved", true, {SaveChoice::Save}, {"draft.ezz"}, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// OpenData on edited work asks the unsaved-work question first, and Cancel ends it before any file
// dialog, leaving the edit as it was.
TEST_F(ExperimentSessionTest, OpenDataOnUnsavedWorkAsksFirstAndCancelKeepsIt)
{
    Record().SetText(ExperimentRecord::KitName, QStringLiteral("mine"));
    m_services.saveChoices.enqueue(SaveChoice::Cancel);
    m_session.OpenData();
    EXPECT_EQ(m_services.questions.size(), 1);
    EXPECT_TRUE(m_services.dialogs.isEmpty()) << "no file dialog after Cancel";
    EXPECT_EQ(Record().Text(ExperimentRecord::KitName), QStringLiteral("mine"));
}

} // namespace
