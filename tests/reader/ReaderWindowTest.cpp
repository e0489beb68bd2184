#include "reader/ReaderWindow.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <QComboBox>
#include <QLabel>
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
    EXPECT_EQ(frmMeibiaoyi, window.data());
    EXPECT_EQ(ExistingReaderSettings(), window.data());
    EXPECT_EQ(window->size(), QSize(370, 112));
    EXPECT_EQ(window->cbMeiBiaoYi->currentIndex(), -1);
    EXPECT_EQ(window->cbDuanKou->currentIndex(), -1);
    EXPECT_EQ(window->ReaderModelIdx(), -1);
    EXPECT_EQ(window->PortNoIdx(), -1);
    EXPECT_TRUE(window->Button2->isEnabled());
    EXPECT_FALSE(window->Button1->isEnabled());
    EXPECT_FALSE(window->Button3->isEnabled());
    EXPECT_EQ(window->ProgressBar1->value(), 0);
    EXPECT_EQ(window->cbMeiBiaoYi->count(), 5);
    EXPECT_EQ(window->cbMeiBiaoYi->itemText(4), QStringLiteral("Bio-Tek ELx800"));
    ASSERT_GE(window->cbDuanKou->count(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(window->cbDuanKou->itemText(i), QStringLiteral("Com%1").arg(i + 1));
}

TEST_F(ReaderWindowTest, CaptionsInBothLanguages)
{
    const struct
    {
        bool english;
        const char* texts[6]; // title, Label5, Label18, Button1, Button2, Button3
    } cases[] = {
        {true, {"Microplate Reader Reading", "Model: ", "Port: ", "Load", "Connect", "Read"}},
        {false, {"酶标仪读数", "型号：", "端口：", "进仓", "连接", "读数"}},
    };
    for (const auto& c : cases) {
        SetEnglish(c.english);
        window->ApplyLanguage();
        const QStringList shown = {window->windowTitle(),   window->Label5->text(),  window->Label18->text(),
                                   window->Button1->text(), window->Button2->text(), window->Button3->text()};
        QStringList expected;
        for (const char* text : c.texts)
            expected << QString::fromUtf8(text);
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(ReaderWindowTest, SelectionsAsFilesKeepThem)
{
    window->SetReaderModelIdx(4);
    window->SetPortNoIdx(2);
    EXPECT_EQ(window->ReaderModelIdx(), 4);
    EXPECT_EQ(window->PortNoIdx(), 2);
    EXPECT_EQ(window->PortName(), QString());
    EXPECT_EQ(window->Session().ModelIdx(), 4);
    EXPECT_EQ(window->Session().Target().name, QStringLiteral("Com3"));
    EXPECT_EQ(window->Session().Target().device, ReaderPortList::FixedDevice(3));
    EXPECT_FALSE(window->SetPortName(QStringLiteral("no-such-port")));
    EXPECT_EQ(window->PortNoIdx(), 2);
    EXPECT_EQ(window->ReaderModelCount(), 5);
    EXPECT_GE(window->PortCount(), 9);
}

TEST_F(ReaderWindowTest, ConnectNeedsModelAndPort)
{
    QTest::mouseClick(window->Button2, Qt::LeftButton);
    window->cbMeiBiaoYi->setCurrentIndex(0);
    QTest::mouseClick(window->Button2, Qt::LeftButton);
    EXPECT_EQ(services.TakeMessages(),
              (QStringList{QStringLiteral("Please select reader model!"), QStringLiteral("Please select port!")}));
}

TEST_F(ReaderWindowTest, FailedOpenNamesThePortAndStaysDisconnected)
{
    const QString device = QStringLiteral("/nonexistent/ttyCorvaneTest");
    window->cbMeiBiaoYi->setCurrentIndex(0);
    window->UseDevice(device);
    QTest::mouseClick(window->Button2, Qt::LeftButton);
    const QStringList messages = services.TakeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Cannot open the port \"%1\".\n").arg(device)))
        << messages[0].toStdString();
    EXPECT_EQ(window->Button2->text(), QStringLiteral("Connect"));
    EXPECT_TRUE(window->Button2->isEnabled());
    EXPECT_FALSE(window->Button1->isEnabled());
    EXPECT_FALSE(window->Button3->isEnabled());
}

TEST_F(ReaderWindowTest, ClosingFreesTheWindow)
{
    window->show();
    window->close();
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(frmMeibiaoyi, nullptr);
    EXPECT_EQ(ExistingReaderSettings(), nullptr);

    ReaderSettings* created = ReaderSettingsForLoading(services);
    EXPECT_EQ(created, frmMeibiaoyi);
    EXPECT_EQ(ReaderSettingsForLoading(services), created) << "an existing window is reused";
    window = frmMeibiaoyi;
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ReaderWindowTest, OpeningReusesTheWindowThatLoadingCreated)
{
    // Loading restored the selections into the existing hidden window.
    ReaderSettings* restored = ReaderSettingsForLoading(services);
    ASSERT_EQ(restored, window.data());
    restored->SetReaderModelIdx(1);
    restored->SetPortNoIdx(3);

    SetEnglish(false);
    ExperimentRecord record(services);
    QStringList seen;
    OpenReaderWindow(record, services, nullptr, [&](QDialog& dialog) {
        seen << dialog.windowTitle() << window->Button2->text() << window->cbDuanKou->currentText();
        EXPECT_EQ(&dialog, window.data());
        EXPECT_EQ(window->Session().Record(), &record);
    });
    EXPECT_EQ(seen, (QStringList{"酶标仪读数", "连接", "Com4"}));
    EXPECT_EQ(window->ReaderModelIdx(), 1);

    FreeReaderWindow();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(frmMeibiaoyi, nullptr);
}

} // namespace
