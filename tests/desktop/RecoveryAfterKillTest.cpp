// A program killed outright (SIGKILL: no clean-up runs) right after a paste, and started again: the pasted wells
// come back. The killed program is this test program run again as a child, in the role below.
#include "app/MainWindow.h"
#include "desktop/AutoSaver.h"
#include "desktop/DesktopSession.h"
#include "experiment/AbsorbanceGridView.h"
#include "experiment/ExperimentEditor.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace std::chrono_literals;

namespace {

const char kChildFolderVariable[] = "CORVANE_RECOVERY_CHILD_FOLDER";
const char kPasted[] = "PASTED";
const QString kBlock = QStringLiteral("0.512\t0.498\t1.2\r\n0.1\t0.2\t0.3\r\n");

DesktopSession::Locations LocationsIn(const QString& folder)
{
    return {folder + QStringLiteral("/config/corvane-elisa.ini"), folder + QStringLiteral("/recovery")};
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// The child's part: start as the program does, paste a block into the absorbance grid, say so once the recovery
// copy is written, then keep running until killed.
TEST(RecoveryChild, PastesAndWaitsToBeKilled)
{
    const QString folder = qEnvironmentVariable(kChildFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of RecoveryAfterKill";

    ScriptedServices services;
    DesktopSession session(LocationsIn(folder));
    MainWindow window(services);
    window.showModal = [](QDialog&) {};
    window.AttachSession(session);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(WaitFor([&window] { return window.Session().RecoveryKeeper() != nullptr; }, 10s));

    AbsorbanceGridView* grid = window.Editor()->AbsorbanceGrid();
    grid->setFocus();
    services.clipboard = kBlock;
    grid->SetSelection({0, 0, 0, 0});
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    // Written right after the paste, long before the 30 s of the timer.
    ASSERT_TRUE(WaitFor([&window] { return window.Session().RecoveryKeeper()->File().Exists(); }, 5s));

    std::printf("%s\n", kPasted);
    std::fflush(stdout);
    // The parent kills us; should it not, end after a while rather than linger.
    WaitFor([] { return false; }, 60s);
    FAIL() << "not killed";
}

TEST(RecoveryAfterKill, PastedWellsComeBackAfterSigkillAndRestart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildFolderVariable), folder.path());
    // A leak report of the killed child would never come; nothing to gain from waiting for one.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RecoveryChild.PastesAndWaitsToBeKilled")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray output;
    QDeadlineTimer deadline(60s);
    while (!output.contains(kPasted) && !deadline.hasExpired() && child.state() == QProcess::Running) {
        child.waitForReadyRead(200);
        output += child.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains(kPasted)) << output.toStdString();
    child.kill(); // SIGKILL
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Started again: the slot the dead program held is free, its copy is offered and restored.
    ScriptedServices services;
    services.yesNoAnswers.enqueue(true);
    DesktopSession session(LocationsIn(folder.path()));
    MainWindow window(services);
    window.showModal = [](QDialog&) {};
    window.AttachSession(session);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(WaitFor([&services] { return !services.questions.isEmpty(); }, 10s));

    EXPECT_TRUE(services.questions.first().contains(QStringLiteral("Unsaved experiment data")));
    EXPECT_TRUE(services.messages.isEmpty()) << services.messages.join(" | ").toStdString();
    const ExperimentRecord& record = window.Editor()->Record();
    const QStringList expected[] = {{"0.5120", "0.4980", "1.2000"}, {"0.1000", "0.2000", "0.3000"}};
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(record.Absorbance(row, col), expected[row][col]) << row << "," << col;
    }
    EXPECT_TRUE(record.IsModified());
    ASSERT_NE(window.Session().RecoveryKeeper(), nullptr);
    EXPECT_TRUE(window.Session().RecoveryKeeper()->File().Exists());
}

} // namespace
