// Files handed from a second start to the running program over its local socket.
#include "desktop/InstanceHandover.h"

#include <QFile>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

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

} // namespace
