#include "reader/ReaderWindow.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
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
    ~ReaderWindowTest() override
    {
        delete window;
        SetEnglish(true);
    }

    ScriptedServices services;
    QPointer<ReaderWindow> window = new ReaderWindow(services);
};

TEST_F(ReaderWindowTest, StartsDisconnectedWithNothingSelected)
{
    EXPECT_EQ(window->size(), QSize(370, 112));
    EXPECT_EQ(window->modelList->currentIndex(), -1);
    EXPECT_EQ(window->portList->currentIndex(), -1);
    EXPECT_EQ(window->ReaderModelIndex(), -1);
    EXPECT_EQ(window->PortIndex(), -1);
    EXPECT_TRUE(window->connectButton->isEnabled());
    EXPECT_FALSE(window->trayButton->isEnabled());
    EXPECT_FALSE(window->readButton->isEnabled());
    EXPECT_EQ(window->progress->value(), 0);
    EXPECT_EQ(window->modelList->count(), 5);
    EXPECT_EQ(window->modelList->itemText(4), QStringLiteral("Bio-Tek ELx800"));
    ASSERT_GE(window->portList->count(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(window->portList->itemText(i),
                  QStringLiteral("Com%1 (%2)").arg(i + 1).arg(ReaderPortList::FixedDevice(i + 1)));
    EXPECT_TRUE(window->portList->isEditable());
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
        SetEnglish(c.english);
        window->ApplyLanguage();
        const QStringList shown = {window->windowTitle(),         window->modelLabel->text(),
                                   window->portLabel->text(),     window->trayButton->text(),
                                   window->connectButton->text(), window->readButton->text()};
        QStringList expected;
        for (const char* text : c.texts)
            expected << QString::fromUtf8(text);
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(ReaderWindowTest, SelectionsAsFilesKeepThem)
{
    window->SetReaderModelIndex(4);
    window->SetPortIndex(2);
    EXPECT_EQ(window->ReaderModelIndex(), 4);
    EXPECT_EQ(window->PortIndex(), 2);
    EXPECT_EQ(window->PortName(), QString());
    EXPECT_EQ(window->Session().ModelIdx(), 4);
    EXPECT_EQ(window->Session().Target().name, QStringLiteral("Com3"));
    EXPECT_EQ(window->Session().Target().device, ReaderPortList::FixedDevice(3));
    EXPECT_FALSE(window->SetPortName(QStringLiteral("no-such-port")));
    EXPECT_EQ(window->PortIndex(), 2);
    EXPECT_EQ(window->ReaderModelCount(), 5);
    EXPECT_GE(window->PortCount(), 9);
}

TEST_F(ReaderWindowTest, ConnectNeedsModelAndPort)
{
    QTest::mouseClick(window->connectButton, Qt::LeftButton);
    window->modelList->setCurrentIndex(0);
    QTest::mouseClick(window->connectButton, Qt::LeftButton);
    EXPECT_EQ(services.TakeMessages(),
              (QStringList{QStringLiteral("Please select reader model!"), QStringLiteral("Please select port!")}));
}

TEST_F(ReaderWindowTest, FailedOpenNamesThePortAndStaysDisconnected)
{
    const QString device = QStringLiteral("/nonexistent/ttyCorvaneTest");
    window->modelList->setCurrentIndex(0);
    window->UseDevice(device);
    QTest::mouseClick(window->connectButton, Qt::LeftButton);
    const QStringList messages = services.TakeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Cannot open the port \"%1\".\n").arg(device)))
        << messages[0].toStdString();
    EXPECT_EQ(window->connectButton->text(), QStringLiteral("Connect"));
    EXPECT_TRUE(window->connectButton->isEnabled());
    EXPECT_FALSE(window->trayButton->isEnabled());
    EXPECT_FALSE(window->readButton->isEnabled());
}

TEST_F(ReaderWindowTest, AnyDeviceCanBeTypedAndTravelsInTheFile)
{
    const QString device = QStringLiteral("/nonexistent/ttyTyped0");
    window->modelList->setCurrentIndex(0);
    QTest::keyClicks(window->portList->lineEdit(), device);
    EXPECT_EQ(window->Session().Target().device, device);
    EXPECT_EQ(window->PortIndex(), -1);
    EXPECT_EQ(window->PortName(), device);
    QTest::mouseClick(window->connectButton, Qt::LeftButton);
    const QStringList messages = services.TakeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(device)) << messages[0].toStdString();
    EXPECT_EQ(window->portList->count(), window->PortCount()) << "typing adds nothing to the list";

    // Picking from the list replaces the typed device; a fixed port is stored by its index.
    window->portList->setCurrentIndex(1);
    EXPECT_EQ(window->Session().Target().device, ReaderPortList::FixedDevice(2));
    EXPECT_EQ(window->PortIndex(), 1);
    EXPECT_EQ(window->PortName(), QString());

    // A device a file names comes back in a fresh window; what cannot be a device does not.
    ReaderWindow other(services);
    EXPECT_TRUE(other.SetPortName(QStringLiteral("/dev/pts/9")));
    EXPECT_EQ(other.portList->currentText(), QStringLiteral("/dev/pts/9"));
    EXPECT_EQ(other.Session().Target().device, QStringLiteral("/dev/pts/9"));
    EXPECT_FALSE(other.SetPortName(QStringLiteral("/etc/passwd")));
    EXPECT_EQ(other.portList->currentText(), QStringLiteral("/dev/pts/9"));
}

TEST_F(ReaderWindowTest, ClosingFreesTheWindow)
{
    window->show();
    window->close();
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());

    ReaderSettings* created = ReaderSettingsForLoading(window, services);
    EXPECT_EQ(created, window.data());
    EXPECT_EQ(ReaderSettingsForLoading(window, services), created) << "an existing window is reused";
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ReaderWindowTest, OpeningReusesTheWindowThatLoadingCreated)
{
    // Loading restored the selections into the existing hidden window.
    ReaderSettings* restored = ReaderSettingsForLoading(window, services);
    ASSERT_EQ(restored, window.data());
    restored->SetReaderModelIndex(1);
    restored->SetPortIndex(3);

    SetEnglish(false);
    ExperimentRecord record(services);
    QStringList seen;
    OpenReaderWindow(window, record, services, nullptr, [&](QDialog& dialog) {
        seen << dialog.windowTitle() << window->connectButton->text() << window->portList->currentText();
        EXPECT_EQ(&dialog, window.data());
        EXPECT_EQ(window->Session().Record(), &record);
    });
    EXPECT_EQ(seen, (QStringList{"酶标仪读数", "连接", window->portList->itemText(3)}));
    EXPECT_TRUE(seen.last().startsWith(QStringLiteral("Com4 (")));
    EXPECT_EQ(window->ReaderModelIndex(), 1);
}

} // namespace
