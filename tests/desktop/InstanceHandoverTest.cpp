// Files handed from a second start to the running program over its local socket.
#include "desktop/InstanceHandover.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <sys/stat.h>

namespace {

// A name of the test's own, so that no running program or other test answers.
QString TestName()
{
    return QStringLiteral("corvane-handover-test-%1").arg(QCoreApplication::applicationPid());
}

// Hands over from another thread, as a second process would, while this thread's event loop serves the listener.
bool HandOverWhileServing(const QString& name, const QStringList& files)
{
    std::atomic<bool> taken{false};
    std::unique_ptr<QThread> sender(QThread::create([&] { taken = InstanceHandover::HandOver(name, files); }));
    sender->start();
    while (!sender->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    sender->wait();
    return taken;
}

TEST(InstanceHandover, TheRunningProgramTakesTheFilesInOrder)
{
    InstanceHandover running;
    ASSERT_TRUE(running.Listen(TestName()));
    QSignalSpy handed(&running, &InstanceHandover::filesHandedOver);
    const QStringList files = {QStringLiteral("/tmp/plate one.ezz"), QStringLiteral("/tmp/猪瘟.etm")};
    EXPECT_TRUE(HandOverWhileServing(TestName(), files));
    ASSERT_EQ(handed.count(), 1);
    EXPECT_EQ(handed.first().first().toStringList(), files);
}

TEST(InstanceHandover, NobodyListeningMeansStartingAProgram)
{
    EXPECT_FALSE(InstanceHandover::HandOver(TestName() + QStringLiteral("-none"), {QStringLiteral("/tmp/a.ezz")}));
}

TEST(InstanceHandover, ASocketLeftByADeadProgramIsTakenOver)
{
    const QString name = TestName() + QStringLiteral("-stale");
    {
        // A server that is gone without removing its socket file leaves the name taken.
        QLocalServer dead;
        dead.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(dead.listen(name));
        const QString path = dead.fullServerName();
        dead.close();
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    InstanceHandover running;
    EXPECT_TRUE(running.Listen(name));
    QSignalSpy handed(&running, &InstanceHandover::filesHandedOver);
    EXPECT_TRUE(HandOverWhileServing(name, {QStringLiteral("/tmp/b.ezz")}));
    EXPECT_EQ(handed.count(), 1);
    // A second program does not steal the name from one that answers.
    InstanceHandover second;
    EXPECT_FALSE(second.Listen(name));
}

TEST(InstanceHandover, TheNameDependsOnTheHomeFolder)
{
    const QString here = InstanceHandover::ServerName();
    const QByteArray home = qgetenv("HOME");
    QTemporaryDir other;
    qputenv("HOME", other.path().toUtf8());
    EXPECT_NE(InstanceHandover::ServerName(), here);
    qputenv("HOME", home);
    EXPECT_EQ(InstanceHandover::ServerName(), here);
}

// Serves the listener until done() holds; false when it does not within ten seconds.
template <typename Done> bool ServeUntil(Done done)
{
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

struct FolderCase
{
    const char* name;
    int runtimeMode;   // 0: no runtime folder
    int ownFolderMode; // 0: the program makes it; else one that exists already with this mode
    const char* where; // "runtime", "cache" or "" (no hand-overs)
};

class HandoverFolder : public ::testing::TestWithParam<FolderCase>
{
};

// The socket once sat in the shared temporary folder, where any account could take its name first.
TEST_P(HandoverFolder, OnlyAFolderOfThisUserAloneHoldsTheSocket)
{
    const FolderCase c = GetParam();
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("run"));
    // A home of short name: a socket's path holds at most 107 bytes.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir.path()));
    const auto restoreHome = qScopeGuard([&oldHome] { qputenv("HOME", oldHome); });
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                        QStringLiteral("/corvane-elisa-sockets");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    if (c.runtimeMode) {
        ASSERT_TRUE(QDir().mkpath(runtime));
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), mode_t(c.runtimeMode)), 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
    }
    if (c.ownFolderMode) {
        ASSERT_TRUE(QDir().mkpath(own));
        ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), mode_t(c.ownFolderMode)), 0);
    }
    const QString name = InstanceHandover::ServerName();
    qputenv("XDG_RUNTIME_DIR", oldRuntime);

    const std::string where = c.where;
    if (where.empty()) {
        EXPECT_TRUE(name.isEmpty()) << name.toStdString();
        InstanceHandover running;
        EXPECT_FALSE(running.Listen(name));
        EXPECT_FALSE(InstanceHandover::HandOver(name, {QStringLiteral("/tmp/a.ezz")}));
        return;
    }
    const QString folder = where == "runtime" ? runtime : own;
    EXPECT_TRUE(name.startsWith(folder + QStringLiteral("/corvane-elisa-"))) << name.toStdString();
    EXPECT_TRUE(InstanceHandover::IsPrivateFolder(folder));
    InstanceHandover running;
    ASSERT_TRUE(running.Listen(name));
    QSignalSpy handed(&running, &InstanceHandover::filesHandedOver);
    EXPECT_TRUE(HandOverWhileServing(name, {QStringLiteral("/tmp/c.ezz")}));
    EXPECT_EQ(handed.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Folders, HandoverFolder,
                         ::testing::Values(FolderCase{"PrivateRuntimeFolder", 0700, 0, "runtime"},
                                           FolderCase{"SharedRuntimeFolder", 0755, 0, "cache"},
                                           FolderCase{"NoRuntimeFolder", 0, 0, "cache"},
                                           FolderCase{"OwnFolderOpenToOthers", 0, 0777, ""},
                                           FolderCase{"OwnFolderReadableByOthers", 0755, 0750, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// One sender once held a thousand connections of a megabyte each: an oversized message, a connection beyond the
// few taken at once and a sender that stays silent are all dropped, and a proper hand-over still comes through.
TEST(InstanceHandover, OversizedSlowAndSurplusSendersAreDropped)
{
    const QString name = TestName() + QStringLiteral("-flood");
    InstanceHandover running;
    running.SetSendLimit(300);
    ASSERT_TRUE(running.Listen(name));
    QSignalSpy handed(&running, &InstanceHandover::filesHandedOver);

    QLocalSocket oversized;
    oversized.connectToServer(name);
    ASSERT_TRUE(oversized.waitForConnected(1000));
    oversized.write(QByteArray(InstanceHandover::kMaxMessage + 1, 'x'));
    EXPECT_TRUE(ServeUntil([&] { return oversized.state() == QLocalSocket::UnconnectedState; }));

    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < InstanceHandover::kMaxConnections + 4; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(name);
        silent.back()->write("/tmp/partial.ezz\n"); // never ended by an empty line
    }
    const auto connected = [&silent] {
        return std::count_if(silent.begin(), silent.end(),
                             [](const auto& s) { return s->state() == QLocalSocket::ConnectedState; });
    };
    // The surplus goes at once, the rest once their time is up.
    EXPECT_TRUE(ServeUntil([&] { return connected() <= InstanceHandover::kMaxConnections; }));
    EXPECT_TRUE(ServeUntil([&] { return connected() == 0; }));
    EXPECT_EQ(handed.count(), 0);

    EXPECT_TRUE(HandOverWhileServing(name, {QStringLiteral("/tmp/d.ezz")}));
    EXPECT_EQ(handed.count(), 1);
}

} // namespace
