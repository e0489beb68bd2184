/*
 * Exercises the recovery-copy writer against a real record and a real file in a temporary folder,
 * driving Qt's event loop by hand so that timer and queued work runs inside each test. The fixture
 * builds the record, marks it saved so nothing is pending, then attaches the saver; tests change
 * wells or text and poll whether the copy file exists. Parameterised cases pin the bulk-change
 * threshold on both sides. Further cases cover the interval, removal on save or discard, start-up
 * with an unsaved record, and how write failures are signalled.
 */
#include "desktop/AutoSaver.h"

#include "experiment/ExperimentRecord.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Pumps events for the whole duration whatever happens, for checks that something did not happen;
// each processEvents call spends at most 10 ms.
void ProcessEventsFor(std::chrono::milliseconds duration)
{
    QDeadlineTimer deadline(duration);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Returns as soon as the condition holds or the limit passes; the final re-check counts a
// condition that became true during the last pass.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s)
{
    QDeadlineTimer deadline(limit);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

class AutoSaverTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so the folder, services and record all exist before
    // the saver receives the record and a path inside the temporary folder.
    AutoSaverTest() : m_record(m_services), m_saver(m_record, RecoveryFile(m_dir.filePath("copy.ezz")))
    {
        // Clears the modified state so each test starts with nothing the saver should write.
        m_record.MarkSaved();
    }

    // Sets count wells in one go, as a paste or a reading does.
    void SetWells(int count)
    {
        // Fills wells row by row: index i goes to row i / kCols, column i % kCols, so index kCols
        // + 1 is row 1, column 1. Each well gets its own value, e.g. i = 5 gives "0.1500", so
        // every call is a real change.
        for (int i = 0; i < count; ++i)
            m_record.SetAbsorbance(i / ExperimentRecord::kCols, i % ExperimentRecord::kCols,
                                   QString::number(0.1 + i / 100.0, 'f', 4));
    }

    bool CopyExists() const { return m_saver.File().Exists(); }

    QTemporaryDir m_dir;
    ScriptedServices m_services;
    ExperimentRecord m_record;
    AutoSaver m_saver;
};

// Each parameter pairs the number of wells changed at once with whether the copy should exist 100
// ms later.
class BulkChangeTest : public AutoSaverTest, public ::testing::WithParamInterface<std::pair<int, bool>>
{
};

// The interval is the default 30 s here, so only a bulk change can write within the test.
TEST_P(BulkChangeTest, ManyWellsAtOnceAreWrittenRightAway)
{
    const auto [wells, writtenAtOnce] = GetParam();
    SetWells(wells);
    // The changes run synchronously, but the write waits for the event loop, so nothing is on disk
    // yet.
    EXPECT_FALSE(CopyExists()) << "written before the change was complete";
    ProcessEventsFor(100ms);
    EXPECT_EQ(CopyExists(), writtenAtOnce);
}

// kBulkWells itself does not write at once; one more well does, so the threshold is strictly
// greater than kBulkWells.
INSTANTIATE_TEST_SUITE_P(Wells, BulkChangeTest,
                         ::testing::Values(std::pair{1, false}, std::pair{AutoSaver::kBulkWells, false},
                                           std::pair{AutoSaver::kBulkWells + 1, true},
                                           std::pair{ExperimentRecord::kWells, true}));

TEST_F(AutoSaverTest, TypingIsWrittenOnceTheIntervalHasPassed)
{
    m_saver.SetInterval(200ms);
    m_record.SetText(ExperimentRecord::Tester, QStringLiteral("张三"));
    // One pass of the event loop runs the check for a bulk change; typing is not one.
    QCoreApplication::processEvents();
    EXPECT_FALSE(CopyExists());
    // The 5 s default limit leaves ample room over the 200 ms interval.
    EXPECT_TRUE(WaitFor([this] { return CopyExists(); }));
}

TEST_F(AutoSaverTest, SavingOrDiscardingRemovesTheCopy)
{
    // With the default 30 s interval and a 5 s wait, only the bulk path can produce this copy.
    SetWells(10);
    ASSERT_TRUE(WaitFor([this] { return CopyExists(); }));
    // Marking the record saved removes the copy at once, without the event loop running.
    m_record.MarkSaved();
    EXPECT_FALSE(CopyExists());

    SetWells(20);
    ASSERT_TRUE(WaitFor([this] { return CopyExists(); }));
    m_saver.Discard();
    EXPECT_FALSE(CopyExists());
}

TEST_F(AutoSaverTest, ChangesThatEndSavedAreNotWritten)
{
    m_saver.SetInterval(50ms);
    // Loading a file sets every well and then marks the record saved before the event loop runs again.
    SetWells(ExperimentRecord::kWells);
    // The bulk check only runs on the next pass of the event loop; by then the record is saved
    // again, so neither it nor the 50 ms timer writes.
    m_record.MarkSaved();
    ProcessEventsFor(150ms);
    EXPECT_FALSE(CopyExists());
}

TEST(AutoSaverStartTest, AnUnsavedRecordIsWrittenWithoutFurtherChange)
{
    QTemporaryDir dir;
    ScriptedServices services;
    ExperimentRecord record(services);
    record.MarkChanged(); // restored at start-up
    // The saver starts with a record that is already changed and still writes within its interval.
    AutoSaver saver(record, RecoveryFile(dir.filePath("copy.ezz")));
    saver.SetInterval(50ms);
    EXPECT_TRUE(WaitFor([&saver] { return saver.File().Exists(); }));
}

TEST(AutoSaverStartTest, FailedWritesAreSignalledAndTheProblemOnceUntilAWriteSucceeds)
{
    QTemporaryDir dir;
    // A folder where the copy belongs: every write of it fails.
    const QString copy = dir.filePath("copy.ezz");
    ASSERT_TRUE(QDir().mkpath(copy));
    ScriptedServices services;
    ExperimentRecord record(services);
    AutoSaver saver(record, RecoveryFile(copy));
    int failures = 0;
    QStringList problems;
    // failures counts every failed write; problems collects one text per distinct problem.
    QObject::connect(&saver, &AutoSaver::writeFailed, [&failures] { ++failures; });
    QObject::connect(&saver, &AutoSaver::recoveryProblem, [&problems](const QString& text) { problems << text; });
    record.MarkChanged();
    EXPECT_FALSE(saver.WriteNow());
    EXPECT_FALSE(saver.WriteNow());
    // Two failures give two signals but only one problem report.
    EXPECT_EQ(failures, 2);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.first().contains(QDir::toNativeSeparators(copy))) << problems.first().toStdString();

    // Removing the folder lets the next write succeed, which resets the problem report.
    ASSERT_TRUE(QDir(copy).removeRecursively());
    EXPECT_TRUE(saver.WriteNow());
    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(QDir().mkpath(copy));
    EXPECT_FALSE(saver.WriteNow());
    EXPECT_EQ(problems.size(), 2) << "a failure after a success is a new problem";
    EXPECT_TRUE(services.messages.isEmpty()) << "the saver shows nothing itself";
}

} // namespace
