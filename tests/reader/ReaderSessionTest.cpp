/*
 * Drives ReaderSession through whole exchanges with a fake port and three fake timers that the
 * test fires by hand, so no real time passes. A block is whatever the port delivered before the
 * silence timer fires, or what fills the block limit. Start, data and end blocks move progress
 * through 40, 80, 90 and 100. This side answers a data block with "e" only after the pause timer,
 * and wells are written to the record only when the end message arrives. The answer timer guards
 * each wait for the reader, and the tests cover timeouts, lost links, failed opens, tray moves and
 * shutdown.
 */
#include "reader/ReaderSession.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "reader/ReaderProtocol.h"
#include "support/FakeReaderLink.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

namespace {

// Turns ints into bytes, one per value, so groups can be written as numbers.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(static_cast<char>(v));
    return bytes;
}

// "ok" and the given number of groups; group g reads (g + 1) / 1000 with K = 128.
QByteArray DataBlock(int groups)
{
    // With K 128, b0 is 0, b1 is (g + 1) / 128 and b2 is (g + 1) % 128. For example, group 95 is
    // {0, 0, 96} and reads as 96 / 1000.
    QByteArray block = "ok";
    for (int g = 0; g < groups; ++g)
        block += Bytes({0, (g + 1) / 128, (g + 1) % 128});
    return block;
}

QString GroupText(int g)
{
    // Pads g + 1 to three digits and adds the fourth decimal, so group 7 gives "0.0080" and group
    // 95 gives "0.0960". This holds only while g + 1 stays below 1000.
    return QStringLiteral("0.%1").arg(g + 1, 3, 10, QLatin1Char('0')) + QLatin1Char('0');
}

class ReaderSessionTest : public ::testing::Test
{
protected:
    // Marking the record saved makes IsModified report only what the session writes. finishedCount
    // counts each finished signal, so tests can tell when the session asks its window to close.
    ReaderSessionTest()
    {
        record.MarkSaved();
        QObject::connect(&session, &ReaderSession::finished, [this] { ++finishedCount; });
    }

    // The reader's data message and its end, with the pauses between.
    void FinishReading(const QByteArray& data)
    {
        // The pause must fire between the two blocks, or the end block would be held until it
        // does.
        Receive(data);
        pause.Fire();
        Receive("end");
    }

    // A message from the reader: its bytes, then the silence that ends the block.
    void Receive(const QByteArray& bytes)
    {
        // Delivering alone only buffers the bytes. The block is classified when silence fires,
        // which is why pieces of one message may arrive in several deliveries.
        port.Deliver(bytes);
        silence.Fire();
    }

    void Connect(int model = 0)
    {
        // The model index selects the line settings and the weight. The target pairs a shown name
        // with the device to open, and error messages show both as "Com3 (/dev/ttyS2)".
        session.SetModelIndex(model);
        session.SetTarget({QStringLiteral("Com3"), QStringLiteral("/dev/ttyS2")});
        session.ToggleConnection();
        // A fatal assertion inside a void helper returns only from the helper, so the test goes on
        // after a failed connect. The failure is still recorded.
        ASSERT_TRUE(session.IsConnected());
    }

    // Buttons: connect, tray, read.
    void ExpectButtons(bool connect, bool tray, bool read)
    {
        EXPECT_EQ(session.ConnectEnabled(), connect);
        EXPECT_EQ(session.TrayEnabled(), tray);
        EXPECT_EQ(session.ReadEnabled(), read);
    }

    ScriptedServices services;
    ExperimentRecord record{services};
    FakeReaderPort port;
    FakeTimer silence;
    FakeTimer pause;
    FakeTimer answer;
    // session is built from the port, the timers and services and is declared after them, so it is
    // destroyed before them.
    ReaderSession session{port, silence, pause, answer, services};
    int finishedCount = 0;
};

TEST_F(ReaderSessionTest, WholeReading)
{
    session.SetRecord(&record);
    ExpectButtons(true, false, false);
    EXPECT_EQ(session.Progress(), 0);

    // Model 4 opens at 9600 baud with 8 data bits, no parity and two stop bits, the line settings
    // pinned for that index.
    Connect(4);
    EXPECT_EQ(port.openedDevice, QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(port.openedSettings, (LineSettings{9600, 8, ReaderParity::None, ReaderStopBits::Two}));
    ExpectButtons(true, true, true);

    // StartReading sends "sb12" and disables every button while the reading runs.
    session.StartReading();
    EXPECT_EQ(port.written, QList<QByteArray>{"sb12"});
    ExpectButtons(false, false, false);

    Receive("start");
    // The start message moves progress to 40.
    EXPECT_EQ(session.Progress(), 40);

    // DataBlock(96) is 290 bytes. Splitting it at 100 shows that the pieces are joined into one
    // block until silence fires.
    port.Deliver(DataBlock(96).left(100)); // the message may arrive in pieces
    port.Deliver(DataBlock(96).mid(100));
    silence.Fire();
    EXPECT_EQ(session.Progress(), 80);
    // A1 still reads "0.0000" after the data block, so no well is written until the end message.
    EXPECT_EQ(record.Absorbance(0, 0), QStringLiteral("0.0000")) << "held until the reading ends";
    EXPECT_FALSE(answer.IsActive()) << "no answer is owed during this side's pause";
    EXPECT_EQ(port.written.size(), 1) << "\"e\" waits for the pause";
    EXPECT_EQ(pause.interval, ReaderSession::kPauseMs);

    // Ending the pause sends the acknowledge "e", moves progress to 90 and starts the answer
    // timeout for the end message.
    pause.Fire();
    EXPECT_EQ(session.Progress(), 90);
    EXPECT_EQ(port.written, (QList<QByteArray>{"sb12", "e"}));

    EXPECT_TRUE(answer.IsActive());
    // The end message brings progress to 100 and writes all 96 wells, group g into row g % 8,
    // column g / 8.
    Receive("end");
    EXPECT_EQ(session.Progress(), 100);
    EXPECT_FALSE(answer.IsActive());
    for (int g = 0; g < 96; ++g)
        ASSERT_EQ(record.Absorbance(g % 8, g / 8), GroupText(g)) << g;
    EXPECT_TRUE(record.IsModified());
    EXPECT_EQ(finishedCount, 0);
    // Saving before the last pause shows that finishing marks the record modified again. That
    // pause also emits finished once and closes the port, and read stays disabled until a new
    // connect.
    record.MarkSaved();
    pause.Fire();
    EXPECT_EQ(finishedCount, 1);
    EXPECT_TRUE(record.IsModified());
    EXPECT_FALSE(port.IsOpen());
    ExpectButtons(true, true, false);
    EXPECT_TRUE(services.messages.isEmpty());
}

// Model 1 weighs groups with K 256, so {0x00, 0x01, 0xF4} reads 1 * 256 + 244 = 500, that is
// 0.5000. With model 0's K 128 it would read 0.3720.
TEST_F(ReaderSessionTest, DecodesWithTheWeightOfTheConnectedModel)
{
    session.SetRecord(&record);
    Connect(1);
    session.StartReading();
    FinishReading("ok" + Bytes({0x00, 0x01, 0xF4}));
    EXPECT_EQ(record.Absorbance(0, 0), QStringLiteral("0.5000"));
}

// An "ok" with no groups is still answered with "e" after the pause, yet it leaves the well set
// beforehand untouched.
TEST_F(ReaderSessionTest, OkWithoutDataIsStillAnswered)
{
    session.SetRecord(&record);
    record.SetAbsorbance(0, 0, QStringLiteral("1.2340"));
    Connect();
    session.StartReading();
    Receive("ok");
    pause.Fire();
    EXPECT_EQ(port.written, (QList<QByteArray>{"sb12", "e"}));
    EXPECT_EQ(session.Progress(), 90);
    EXPECT_EQ(record.Absorbance(0, 0), QStringLiteral("1.2340"));
}

// Eight groups fill column 0 only, so A2, set beforehand, keeps its value.
TEST_F(ReaderSessionTest, ShortMessageFillsOnlyItsWells)
{
    session.SetRecord(&record);
    record.SetAbsorbance(0, 1, QStringLiteral("9.9990"));
    Connect();
    session.StartReading();
    FinishReading(DataBlock(8));
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(record.Absorbance(row, 0), GroupText(row));
    EXPECT_EQ(record.Absorbance(0, 1), QStringLiteral("9.9990"));
}

TEST_F(ReaderSessionTest, BlocksThatAreNoMessageAreIgnored)
{
    session.SetRecord(&record);
    record.SetAbsorbance(0, 0, QStringLiteral("keep"));
    record.MarkSaved();
    Connect();
    session.StartReading();
    // Each block fails the exact match: wrong case, a start run together with data, data without
    // its "ok", or an end with a trailing carriage return. None of them moves progress, starts the
    // pause or sends anything.
    const QByteArray ignored[] = {"Start", "END", "OK", "start" + DataBlock(96), DataBlock(96).mid(2), "end\r"};
    for (const QByteArray& block : ignored)
        Receive(block);
    EXPECT_EQ(session.Progress(), 0);
    EXPECT_EQ(port.written, QList<QByteArray>{"sb12"});
    EXPECT_FALSE(pause.IsActive());
    EXPECT_EQ(record.Absorbance(0, 0), QStringLiteral("keep"));
    EXPECT_FALSE(record.IsModified());
    EXPECT_EQ(finishedCount, 0);
}

TEST_F(ReaderSessionTest, OverlongStreamIsCutAtTheBlockLimit)
{
    session.SetRecord(&record);
    Connect();
    session.StartReading();
    // A data message followed without a pause by noise: the first 2048 bytes are one data block.
    port.Deliver(DataBlock(96) + QByteArray(3000, '\x01'));
    // Progress reaches 80 before silence fires because the 2048-byte limit closes the block by
    // itself. The 290 bytes of data at its front fill the plate.
    EXPECT_EQ(session.Progress(), 80);
    // The remaining 1242 noise bytes form one more block when silence fires, and that block is
    // ignored as Other.
    silence.Fire();
    pause.Fire();
    EXPECT_EQ(port.written, (QList<QByteArray>{"sb12", "e"}));
    Receive("end");
    EXPECT_EQ(record.Absorbance(7, 11), GroupText(95));
}

TEST_F(ReaderSessionTest, BlocksDuringAPauseWaitForIt)
{
    session.SetRecord(&record);
    Connect();
    session.StartReading();
    Receive(DataBlock(1));
    Receive("end"); // too early: still within the pause after the data
    EXPECT_EQ(session.Progress(), 80);
    // The held end is handled right after "e" goes out, so one pause takes progress from 80 to
    // 100. The next pause finishes the reading.
    pause.Fire();
    EXPECT_EQ(port.written, (QList<QByteArray>{"sb12", "e"}));
    EXPECT_EQ(session.Progress(), 100);
    pause.Fire();
    EXPECT_EQ(finishedCount, 1);
}

TEST_F(ReaderSessionTest, MissingSelectionsStopBeforeOpening)
{
    // English fixes the language of the messages. The first toggle stops at the missing model and
    // the second at the missing port, one message each.
    SetEnglish(true);
    session.ToggleConnection();
    session.SetModelIndex(0);
    session.ToggleConnection();
    EXPECT_EQ(services.TakeMessages(),
              (QStringList{QStringLiteral("Please select reader model!"), QStringLiteral("Please select port!")}));
    EXPECT_EQ(port.openCount, 0);
    EXPECT_FALSE(session.IsConnected());
}

TEST_F(ReaderSessionTest, FailedOpenStaysDisconnectedAndNamesThePort)
{
    // The failure message is built in the language active at the time, so switching to English
    // afterwards leaves it in Chinese.
    SetEnglish(false);
    port.openError = QStringLiteral("Permission denied");
    session.SetModelIndex(0);
    session.SetTarget({QStringLiteral("Com3"), QStringLiteral("/dev/ttyS2")});
    session.ToggleConnection();
    SetEnglish(true);
    EXPECT_EQ(services.TakeMessages(),
              QStringList{QStringLiteral("无法打开端口“Com3 (/dev/ttyS2)”。\nPermission denied")});
    EXPECT_FALSE(session.IsConnected());
    ExpectButtons(true, false, false);
    EXPECT_FALSE(port.IsOpen());

    // Clearing the error lets the same target open, so a failed open leaves nothing behind that
    // blocks a retry.
    port.openError.clear();
    session.ToggleConnection();
    EXPECT_TRUE(session.IsConnected());
}

TEST_F(ReaderSessionTest, TrayAndDisconnect)
{
    // Loading the tray writes "q" and disables reading. Unloading writes "d" and enables reading
    // again.
    Connect();
    session.ToggleTray();
    EXPECT_TRUE(session.IsTrayLoaded());
    ExpectButtons(true, true, false);
    session.ToggleTray();
    EXPECT_FALSE(session.IsTrayLoaded());
    ExpectButtons(true, true, true);
    EXPECT_EQ(port.written, (QList<QByteArray>{"q", "d"}));

    // The third toggle loads the tray again, writing "q", before disconnecting, and the loaded
    // state stays afterwards.
    session.ToggleTray();
    session.ToggleConnection();
    EXPECT_FALSE(session.IsConnected());
    EXPECT_FALSE(port.IsOpen());
    ExpectButtons(true, false, false);
    EXPECT_TRUE(session.IsTrayLoaded()) << "the tray state survives disconnecting";

    // Disabled buttons do nothing.
    session.ToggleTray();
    // With tray and read disabled, neither call writes, so the three tray writes stay the only
    // ones.
    session.StartReading();
    EXPECT_EQ(port.written.size(), 3);
}

TEST_F(ReaderSessionTest, LostLinkDisconnectsAndTells)
{
    SetEnglish(true);
    session.SetRecord(&record);
    Connect();
    session.StartReading();
    Receive(DataBlock(1));
    // Losing the link mid-reading cancels the pending pause and the answer timeout and
    // disconnects. The message names the port and carries the port's error text.
    port.Lose(QStringLiteral("Input/output error"));
    EXPECT_FALSE(pause.IsActive());
    EXPECT_FALSE(session.IsConnected());
    ExpectButtons(true, false, false);
    EXPECT_EQ(
        services.TakeMessages(),
        QStringList{QStringLiteral("The connection on the port \"Com3 (/dev/ttyS2)\" was lost.\nInput/output error")});
    EXPECT_EQ(record.Absorbance(0, 0), QStringLiteral("0.0000")) << "a broken-off reading changes no well";
    EXPECT_FALSE(answer.IsActive());
}

// Where a reader can fall silent, and what then: the reading ends with a message naming the port, the buttons of
// the connected state come back, the plate is as it was and a new reading can start.
struct SilenceCase
{
    // name becomes the suffix of the test name through the name generator of the instantiation.
    const char* name;
    std::vector<const char*> steps; // "start", "data", "part" (10 wells), "pause" (this side's pause ends), "end"
};

// Combines the session fixture with a parameter, so each case runs on a fresh session.
class ReaderFallsSilent : public ReaderSessionTest, public ::testing::WithParamInterface<SilenceCase>
{
};

TEST_P(ReaderFallsSilent, TimesOutAndLeavesThePlate)
{
    SetEnglish(true);
    session.SetRecord(&record);
    // A1, set and saved beforehand, shows that a timeout writes no well and leaves the record
    // unmodified, even after part of the plate has arrived.
    record.SetAbsorbance(0, 0, QStringLiteral("0.1234"));
    record.MarkSaved();
    Connect();
    session.StartReading();
    for (const char* step : GetParam().steps) {
        const std::string name(step);
        // "data" sends all 96 groups and "part" sends 10. Any other step except "pause" is sent as
        // raw block text, such as "start".
        if (name == "data")
            Receive(DataBlock(96));
        else if (name == "part")
            Receive(DataBlock(10));
        else if (name == "pause")
            pause.Fire();
        else
            Receive(QByteArray(step));
    }
    // Whatever step the reader stopped after, the session is still waiting for it, so the answer
    // timer must be running.
    ASSERT_TRUE(answer.IsActive());
    EXPECT_EQ(answer.interval, ReaderSession::kAnswerTimeoutMs);
    answer.Fire();

    EXPECT_EQ(services.TakeMessages(),
              QStringList{QStringLiteral("The reader did not answer for 10 seconds: the reading was stopped and no "
                                         "absorbance was changed.\nCheck the connection on the port "
                                         "\"Com3 (/dev/ttyS2)\" and the reader model.")});
    ExpectButtons(true, true, true);
    EXPECT_FALSE(session.IsReading());
    EXPECT_EQ(session.Progress(), 0);
    EXPECT_EQ(record.Absorbance(0, 0), QStringLiteral("0.1234"));
    EXPECT_FALSE(record.IsModified());
    // The port stays open after a timeout, unlike after a lost link, so a new reading can start
    // without reconnecting.
    EXPECT_TRUE(port.IsOpen());

    // A late end message finishes nothing; a new reading works.
    Receive("end");
    // The stray end is handled as one arriving with no reading running, and finished is emitted
    // only after the following pause.
    pause.Fire();
    EXPECT_EQ(finishedCount, 1) << "a stray end still closes the window, as before any reading";
}

// The name generator makes each case's name the test name suffix, which gtest allows only as
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Steps, ReaderFallsSilent,
                         ::testing::Values(SilenceCase{"NothingAttached", {}}, SilenceCase{"AfterStart", {"start"}},
                                           SilenceCase{"AfterPartOfThePlate", {"start", "part", "pause"}},
                                           SilenceCase{"NoEndAfterTheAcknowledge", {"start", "data", "pause"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReaderSessionTest, EveryByteRestartsTheAnswerTimeout)
{
    Connect();
    session.StartReading();
    EXPECT_TRUE(answer.IsActive());
    // Stopping the timer by hand and then delivering two bytes shows that any received byte, not
    // just a complete block, starts the timer again.
    answer.Stop();
    port.Deliver("st");
    EXPECT_TRUE(answer.IsActive()) << "a reader that is still sending is not silent";
    // Tray moves owe no answer.
    Receive("start");
    // After the timeout, the buttons of the connected state return, so the tray can be toggled,
    // and moving the tray does not start the answer timer.
    answer.Fire();
    services.TakeMessages();
    session.ToggleTray();
    EXPECT_FALSE(answer.IsActive());
}

TEST_F(ReaderSessionTest, ShutdownCancelsThePauseAndClosesThePort)
{
    session.SetRecord(&record);
    Connect();
    session.StartReading();
    Receive(DataBlock(1));
    // Shutdown while the pause is pending stops both timers and closes the port. The held
    // acknowledge is therefore never sent, and a late end finishes nothing.
    session.Shutdown();
    EXPECT_FALSE(pause.IsActive());
    EXPECT_FALSE(answer.IsActive());
    EXPECT_FALSE(port.IsOpen());
    Receive("end");
    EXPECT_EQ(port.written, QList<QByteArray>{"sb12"});
    EXPECT_EQ(finishedCount, 0);
}

TEST_F(ReaderSessionTest, ReadingWithoutRecordIsAnsweredButWrittenNowhere)
{
    // Without SetRecord, the session still runs the whole exchange and emits finished, but the
    // fixture's record stays unmodified.
    Connect();
    session.StartReading();
    Receive(DataBlock(96));
    pause.Fire();
    Receive("end");
    pause.Fire();
    EXPECT_EQ(port.written, (QList<QByteArray>{"sb12", "e"}));
    EXPECT_EQ(finishedCount, 1);
    EXPECT_FALSE(record.IsModified());
}

} // namespace
