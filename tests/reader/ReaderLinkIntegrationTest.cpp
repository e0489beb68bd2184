// A whole reading over a pseudo-terminal pair: the reader simulator on one end, the reader window on the other.
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "reader/ReaderModels.h"
#include "reader/ReaderProtocol.h"
#include "reader/ReaderSimulator.h"
#include "reader/ReaderWindow.h"
#include "support/FindChild.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Waits for output that a helper process prints once it is ready; generous, since the machine may be busy.
bool WaitForOutput(QProcess& process, QProcess::ProcessChannel channel,
                   const std::function<bool(const QByteArray&)>& done, QByteArray& seen)
{
    // Polls for at most 20 seconds, waiting up to 200 ms each round and appending whatever
    // arrived. `done` therefore always sees all output so far. Returns false on timeout or if the
    // process exits first.
    QDeadlineTimer deadline(20000);
    process.setReadChannel(channel);
    while (!done(seen)) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(200);
        seen += process.readAll();
    }
    return true;
}

// Asks the process to end, and kills it if it has not finished within 5 seconds.
void Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// `model` is an index into both the model list and the model combo box. `fault` is passed to the
// simulator as --fault.
struct LinkCase
{
    const char* name;
    int model;
    const char* fault; // empty: a well-behaved reader
    int wells;         // wells the reading fills, from A1 in plate order
};

// SetUp joins two raw pseudo-terminals without echo using socat, and skips the test where socat is
// missing. At -d -d socat logs a "PTY is <path>" line for each end on standard error. The first
// path is the simulator's end, the second the window's.
class ReaderLinkIntegrationTest : public ::testing::TestWithParam<LinkCase>
{
protected:
    void SetUp() override
    {
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        if (socat.isEmpty())
            GTEST_SKIP() << "socat is not installed";
        m_socat.start(socat, {QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("pty,raw,echo=0"),
                              QStringLiteral("pty,raw,echo=0")});
        QByteArray log;
        static const QRegularExpression pty(QStringLiteral("PTY is (\\S+)"));
        const auto twoPtys = [](const QByteArray& text) {
            return QString::fromLocal8Bit(text).count(QStringLiteral("PTY is")) >= 2;
        };
        ASSERT_TRUE(WaitForOutput(m_socat, QProcess::StandardError, twoPtys, log)) << log.constData();
        auto it = pty.globalMatch(QString::fromLocal8Bit(log));
        // globalMatch yields matches in log order, so the two ends are assigned in the order socat
        // reported them.
        readerEnd = it.next().captured(1);
        windowEnd = it.next().captured(1);
    }

    void TearDown() override
    {
        // The simulator is stopped before the link it sits on.
        Stop(m_sim);
        Stop(m_socat);
    }

    void StartSimulator(int model, const QString& fault)
    {
        // The simulator takes its pty end, the model index and an optional fault, and prints
        // "ready" once it listens. On failure its output and error text are shown.
        QStringList args = {readerEnd, QStringLiteral("--model"), QString::number(model)};
        if (!fault.isEmpty())
            args << QStringLiteral("--fault") << fault;
        m_sim.start(QStringLiteral(CORVANE_READER_SIM), args);
        QByteArray out;
        ASSERT_TRUE(WaitForOutput(
            m_sim, QProcess::StandardOutput, [](const QByteArray& text) { return text.contains("ready"); }, out))
            << out.constData() << m_sim.readAllStandardError().constData();
    }

    void StopLink() { Stop(m_socat); }

    QString readerEnd;
    QString windowEnd;
    ScriptedServices services;

private:
    QProcess m_socat;
    QProcess m_sim;
};

TEST_P(ReaderLinkIntegrationTest, WholeReadingFillsTheGrid)
{
    const LinkCase& c = GetParam();
    StartSimulator(c.model, QString::fromLatin1(c.fault));

    ExperimentRecord record(services);
    // Every well is preset to "keep" and the record marked saved. The test can then see which
    // wells the reading overwrote, and that the record became modified.
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 12; ++col)
            record.SetAbsorbance(row, col, QStringLiteral("keep"));
    record.MarkSaved();

    // The window deletes itself after a reading, so a QPointer tracks it. The guard deletes it
    // only if a failed step left it alive; deleting a null pointer does nothing.
    QPointer<ReaderWindow> window = new ReaderWindow(services);
    // A failed step leaves the window open; it must go before the services it holds.
    const auto freeWindow = qScopeGuard([&] { delete window; });
    window->SetRecord(&record);
    Child<QComboBox>(window, "modelList")->setCurrentIndex(c.model);
    window->UseDevice(windowEnd);
    QList<int> progress;
    // Records Progress only when it changes; a full reading steps through 0, 40, 80, 90 and 100.
    QObject::connect(&window->Session(), &ReaderSession::stateChanged, [&] {
        if (progress.isEmpty() || progress.last() != window->Session().Progress())
            progress << window->Session().Progress();
    });
    window->show();

    QTest::mouseClick(Child<QPushButton>(window, "connectButton"), Qt::LeftButton);
    ASSERT_EQ(services.messages, QStringList());
    EXPECT_EQ(Child<QPushButton>(window, "connectButton")->text(), QStringLiteral("Disconnect"));
    ASSERT_TRUE(Child<QPushButton>(window, "readButton")->isEnabled());
    QTest::mouseClick(Child<QPushButton>(window, "readButton"), Qt::LeftButton);
    // During a reading Connect is disabled, so the link cannot be dropped mid-transfer.
    EXPECT_FALSE(Child<QPushButton>(window, "connectButton")->isEnabled());

    // A successful reading closes the window by itself; the wait allows up to 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 30000))
        << "the window closes after the reading; messages: " << services.messages.join(u'|').toStdString();
    EXPECT_EQ(progress, (QList<int>{0, 40, 80, 90, 100}));
    EXPECT_TRUE(record.IsModified());
    EXPECT_EQ(services.messages, QStringList());

    // The expected values are the demo plate encoded and decoded with the model's k. The
    // comparison therefore uses the same text the window decodes.
    const QVector<WellReading> sent = DecodeReading(
        EncodeReading(ReaderSimulator::DemoPlate(), ReaderModels().at(c.model).k), ReaderModels().at(c.model).k);
    for (int g = 0; g < 96; ++g) {
        // g runs in plate order, down each column: row g % 8, column g / 8, so g = 9 is row 1,
        // column 1. Wells from c.wells on must still read "keep".
        const QString expected = g < c.wells ? sent[g].od : QStringLiteral("keep");
        ASSERT_EQ(record.Absorbance(g % 8, g / 8), expected) << "well " << g;
    }

    // The port was closed with the window, so a new window can open it again.
    QPointer<ReaderWindow> again = new ReaderWindow(services);
    const auto freeAgain = qScopeGuard([&] { delete again; });
    Child<QComboBox>(again, "modelList")->setCurrentIndex(c.model);
    again->UseDevice(windowEnd);
    QTest::mouseClick(Child<QPushButton>(again, "connectButton"), Qt::LeftButton);
    EXPECT_EQ(services.messages, QStringList());
    EXPECT_TRUE(again->Session().IsConnected());
}

TEST_F(ReaderLinkIntegrationTest, VanishedDeviceDisconnectsOnce)
{
    QPointer<ReaderWindow> window = new ReaderWindow(services);
    const auto freeWindow = qScopeGuard([&] { delete window; });
    Child<QComboBox>(window, "modelList")->setCurrentIndex(0);
    window->UseDevice(windowEnd);
    QTest::mouseClick(Child<QPushButton>(window, "connectButton"), Qt::LeftButton);
    ASSERT_TRUE(window->Session().IsConnected());

    // Stopping socat removes both pty ends. The session must notice, disconnect and report exactly
    // one loss message.
    StopLink();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Session().IsConnected(); }, 10000));
    QTest::qWait(50); // room for a flood of read errors, had it not been stopped
    ASSERT_EQ(services.messages.size(), 1);
    EXPECT_TRUE(
        services.messages[0].startsWith(QStringLiteral("The connection on the port \"%1\" was lost.").arg(windowEnd)))
        << services.messages[0].toStdString();
    EXPECT_TRUE(Child<QPushButton>(window, "connectButton")->isEnabled());
    // After the loss Connect is enabled again and Read is not.
    EXPECT_FALSE(Child<QPushButton>(window, "readButton")->isEnabled());
}

// Each case name becomes the test's suffix. The garbage fault still fills all 96 wells; the split
// case fills only 47.
INSTANTIATE_TEST_SUITE_P(Readers, ReaderLinkIntegrationTest,
                         ::testing::Values(LinkCase{"DNM9606", 1, "", 96}, LinkCase{"Garbage", 0, "garbage", 96},
                                           // the first half of the data message: "ok" and 47 whole groups
                                           LinkCase{"Split", 4, "split", 47}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

} // namespace
