/*
 * Checks ReaderWindow, the dialog around a ReaderSession, through its child widgets found by
 * object name. The model and port combo boxes feed the session's model index and target. The same
 * selections are read and written as indices, or as a typed device name, for storing in files.
 * Button states and captions follow the session and the language. The last test opens the window
 * for an ExperimentRecord and checks that its reader choice is shown and that what the user picks
 * becomes the record's choice without marking it modified.
 */
#include "reader/ReaderWindow.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "reader/ReaderModels.h"
#include "support/FindChild.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ReaderWindowTest : public ::testing::Test
{
protected:
    // window is a QPointer, so if the window already deleted itself it is null and the delete does
    // nothing. The language is set back to English so the next test starts from it.
    ~ReaderWindowTest() override
    {
        delete window;
        SetEnglish(true);
    }

    // The window's widgets, by object name.
    QLabel* ModelLabel() const { return Child<QLabel>(window, "modelLabel"); }
    QComboBox* ModelList() const { return Child<QComboBox>(window, "modelList"); }
    QLabel* PortLabel() const { return Child<QLabel>(window, "portLabel"); }
    QComboBox* PortList() const { return Child<QComboBox>(window, "portList"); }
    QPushButton* ConnectButton() const { return Child<QPushButton>(window, "connectButton"); }
    QPushButton* TrayButton() const { return Child<QPushButton>(window, "trayButton"); }
    QPushButton* ReadButton() const { return Child<QPushButton>(window, "readButton"); }
    QProgressBar* Progress() const { return Child<QProgressBar>(window, "progress"); }

    ScriptedServices services;
    // services is declared first because the window is built from it during member initialization.
    QPointer<ReaderWindow> window = new ReaderWindow(services);
};

TEST_F(ReaderWindowTest, StartsDisconnectedWithNothingSelected)
{
    // The window has a fixed size, nothing is selected in either list, and only connect is enabled
    // until a port is open.
    EXPECT_EQ(window->size(), QSize(370, 112));
    EXPECT_EQ(ModelList()->currentIndex(), -1);
    EXPECT_EQ(PortList()->currentIndex(), -1);
    EXPECT_EQ(window->ReaderModelIndex(), -1);
    EXPECT_EQ(window->PortIndex(), -1);
    EXPECT_TRUE(ConnectButton()->isEnabled());
    EXPECT_FALSE(TrayButton()->isEnabled());
    EXPECT_FALSE(ReadButton()->isEnabled());
    EXPECT_EQ(Progress()->value(), 0);
    EXPECT_EQ(ModelList()->count(), ReaderModels().size());
    EXPECT_EQ(ModelList()->itemText(4), QStringLiteral("Bio-Tek ELx800"));
    // The first nine ports are fixed: entry i shows "Com" plus i + 1 with its device from
    // FixedDevice(i + 1), so list indices start at 0 and port numbers at 1. The list is editable
    // so that other devices can be typed in.
    ASSERT_GE(PortList()->count(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(PortList()->itemText(i),
                  QStringLiteral("Com%1 (%2)").arg(i + 1).arg(ReaderPortList::FixedDevice(i + 1)));
    EXPECT_TRUE(PortList()->isEditable());
}

TEST_F(ReaderWindowTest, CaptionsInBothLanguages)
{
    const struct
    {
        bool english;
        const char* texts[6]; // title, modelLabel, portLabel, trayButton, connectButton, readButton
    } cases[] = {
        {true, {"Microplate Reader Reading", "Model: ", "Port: ", "Load", "Connect", "Read"}},
        {false, {"酶标仪读数", "型号：", "端口：", "进仓", "连接", "读数"}},
    };
    for (const auto& c : cases) {
        // Switching the language retitles the open window and every caption, in both directions,
        // on the same window object.
        SwitchLanguage(c.english);
        const QStringList shown = {window->windowTitle(), ModelLabel()->text(),    PortLabel()->text(),
                                   TrayButton()->text(),  ConnectButton()->text(), ReadButton()->text()};
        QStringList expected;
        for (const char* text : c.texts)
            expected << QString::fromUtf8(text);
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(ReaderWindowTest, SelectionsAsFilesKeepThem)
{
    // Index 2 is Com3. The session target takes its name and device from that fixed entry, and
    // PortName stays empty because a fixed port is stored as its index.
    window->SetReaderModelIndex(4);
    window->SetPortIndex(2);
    EXPECT_EQ(window->ReaderModelIndex(), 4);
    EXPECT_EQ(window->PortIndex(), 2);
    EXPECT_EQ(window->PortName(), QString());
    EXPECT_EQ(window->Session().ModelIndex(), 4);
    EXPECT_EQ(window->Session().Target().name, QStringLiteral("Com3"));
    EXPECT_EQ(window->Session().Target().device, ReaderPortList::FixedDevice(3));
    // An unknown name is refused and the previous index is kept.
    EXPECT_FALSE(window->SetPortName(QStringLiteral("no-such-port")));
    EXPECT_EQ(window->PortIndex(), 2);
    EXPECT_EQ(window->ReaderModelCount(), ReaderModels().size());
    EXPECT_GE(window->PortCount(), 9);
}

TEST_F(ReaderWindowTest, ConnectNeedsModelAndPort)
{
    // Clicking connect with nothing selected, then with only a model, gives the same two messages
    // as the session's own checks.
    QTest::mouseClick(ConnectButton(), Qt::LeftButton);
    ModelList()->setCurrentIndex(0);
    QTest::mouseClick(ConnectButton(), Qt::LeftButton);
    EXPECT_EQ(services.TakeMessages(),
              (QStringList{QStringLiteral("Please select reader model!"), QStringLiteral("Please select port!")}));
}

TEST_F(ReaderWindowTest, FailedOpenNamesThePortAndStaysDisconnected)
{
    const QString device = QStringLiteral("/nonexistent/ttyCorvaneTest");
    ModelList()->setCurrentIndex(0);
    // UseDevice sets a device that has no fixed entry, so the open error names the device path
    // alone, not a "ComN (device)" pair.
    window->UseDevice(device);
    QTest::mouseClick(ConnectButton(), Qt::LeftButton);
    const QStringList messages = services.TakeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Cannot open the port \"%1\".\n").arg(device)))
        << messages[0].toStdString();
    EXPECT_EQ(ConnectButton()->text(), QStringLiteral("Connect"));
    EXPECT_TRUE(ConnectButton()->isEnabled());
    EXPECT_FALSE(TrayButton()->isEnabled());
    EXPECT_FALSE(ReadButton()->isEnabled());
}

TEST_F(ReaderWindowTest, AnyDeviceCanBeTypedAndTravelsInTheFile)
{
    const QString device = QStringLiteral("/nonexistent/ttyTyped0");
    ModelList()->setCurrentIndex(0);
    // Typing into the combo's line edit sets the session's device and the index becomes -1, so a
    // file stores the name instead.
    QTest::keyClicks(PortList()->lineEdit(), device);
    EXPECT_EQ(window->Session().Target().device, device);
    EXPECT_EQ(window->PortIndex(), -1);
    EXPECT_EQ(window->PortName(), device);
    QTest::mouseClick(ConnectButton(), Qt::LeftButton);
    const QStringList messages = services.TakeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(device)) << messages[0].toStdString();
    EXPECT_EQ(PortList()->count(), window->PortCount()) << "typing adds nothing to the list";

    // Picking from the list replaces the typed device; a fixed port is stored by its index.
    PortList()->setCurrentIndex(1);
    EXPECT_EQ(window->Session().Target().device, ReaderPortList::FixedDevice(2));
    EXPECT_EQ(window->PortIndex(), 1);
    EXPECT_EQ(window->PortName(), QString());

    // A device a file names comes back in a fresh window; what cannot be a device does not.
    ReaderWindow other(services);
    // A name under /dev/pts is accepted as a device and becomes both the current text and the
    // target. /etc/passwd is refused, and the earlier choice stays.
    EXPECT_TRUE(other.SetPortName(QStringLiteral("/dev/pts/9")));
    EXPECT_EQ(Child<QComboBox>(&other, "portList")->currentText(), QStringLiteral("/dev/pts/9"));
    EXPECT_EQ(other.Session().Target().device, QStringLiteral("/dev/pts/9"));
    EXPECT_FALSE(other.SetPortName(QStringLiteral("/etc/passwd")));
    EXPECT_EQ(Child<QComboBox>(&other, "portList")->currentText(), QStringLiteral("/dev/pts/9"));
}

TEST_F(ReaderWindowTest, ClosingFreesTheWindow)
{
    window->show();
    // close schedules the deletion. Waiting and sending the posted DeferredDelete events runs it,
    // and the QPointer then reads null.
    window->close();
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(ReaderWindowTest, ShowsTheExperimentsChoiceAndMakesTheUsersPickItsNewChoice)
{
    ExperimentRecord record(services);
    // ReaderChoice holds a model index, a port index, a port name and a flag. Here it is model 1
    // on port index 3, which is Com4.
    record.SetReader(ReaderChoice{1, 3, QString(), true});
    record.MarkSaved();

    SwitchLanguage(false);
    QStringList seen;
    // The callback runs while the window is shown as a dialog, so it records the title, the
    // connect caption and the port text as displayed. The captions are Chinese after
    // SwitchLanguage(false).
    OpenReaderWindow(window, record, services, nullptr, [&](QDialog& dialog) {
        seen << dialog.windowTitle() << ConnectButton()->text() << PortList()->currentText();
        EXPECT_EQ(&dialog, window.data());
        EXPECT_EQ(window->Session().Record(), &record);
    });
    EXPECT_EQ(seen, (QStringList{"酶标仪读数", "连接", PortList()->itemText(3)}));
    EXPECT_TRUE(seen.last().startsWith(QStringLiteral("Com4 (")));
    EXPECT_EQ(window->ReaderModelIndex(), 1);
    EXPECT_EQ(record.Reader(), (ReaderChoice{1, 3, QString(), true})) << "showing the choice changes nothing";

    // A choice this machine does not list leaves the window's selections as they are, and the experiment's as read.
    ExperimentRecord other(services);
    // Model 57 and port 40 lie beyond the lists, so the window keeps model 1 and the record keeps
    // its values.
    other.SetReader(ReaderChoice{57, 40, QString(), false});
    window->SetRecord(&other);
    EXPECT_EQ(window->ReaderModelIndex(), 1);
    EXPECT_EQ(other.Reader(), (ReaderChoice{57, 40, QString(), false}));

    // What the user picks is the experiment's reader, without marking it changed.
    window->SetRecord(&record);
    // With record attached again, picking model 2 and a typed device gives port index -1 and the
    // device as the name. The flag stays true, the record is not marked modified, and the detached
    // record keeps model 57.
    ModelList()->setCurrentIndex(2);
    window->UseDevice(QStringLiteral("/dev/pts/7"));
    EXPECT_EQ(record.Reader(), (ReaderChoice{2, -1, QStringLiteral("/dev/pts/7"), true}));
    EXPECT_FALSE(record.IsModified());
    EXPECT_EQ(other.Reader().modelIndex, 57);
}

} // namespace
