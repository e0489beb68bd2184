// The main window's and the editor's ways into the reader window, with scripted dialogs.
#include "app/MainWindow.h"
#include "experiment/AbsorbanceGridView.h"
#include "experiment/ExperimentEditor.h"
#include "files/IniFile.h"
#include "lang/Language.h"
#include "reader/ReaderWindow.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ReaderCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetEnglish(true);
        window = std::make_unique<MainWindow>(services);
        window->ShowModal = [this](QDialog& dialog) {
            auto* reader = qobject_cast<ReaderWindow*>(&dialog);
            ASSERT_NE(reader, nullptr);
            ASSERT_EQ(reader, frmMeibiaoyi);
            shown << dialog.windowTitle();
            records << reader->Session().Record();
            // What the user sees: only Connect enabled.
            EXPECT_TRUE(reader->Button2->isEnabled());
            EXPECT_FALSE(reader->Button1->isEnabled());
            EXPECT_FALSE(reader->Button3->isEnabled());
            reader->close();
        };
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_NE(frmCalcEdit, nullptr);
    }

    void TearDown() override
    {
        window.reset();
        EXPECT_EQ(frmMeibiaoyi, nullptr) << "the main window frees a reader window that loading created";
        SetEnglish(true);
    }

    // Lets the closed reader window free itself.
    static void Settle()
    {
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScriptedServices services;
    std::unique_ptr<MainWindow> window;
    QStringList shown;
    QList<ExperimentRecord*> records;
};

TEST_F(ReaderCommandsTest, ReadingCommandAndGridItemOpenTheWindowForTheEditorsRecord)
{
    window->ReadingPanelClick();
    Settle();
    EXPECT_EQ(frmMeibiaoyi, nullptr);

    SetEnglish(false);
    frmCalcEdit->AbsorbanceGrid()->ReaderAction()->trigger();
    Settle();

    EXPECT_EQ(shown, (QStringList{"Microplate Reader Reading", "酶标仪读数"}));
    EXPECT_EQ(records, (QList<ExperimentRecord*>{&frmCalcEdit->Record(), &frmCalcEdit->Record()}));
    EXPECT_TRUE(services.messages.isEmpty());
}

TEST_F(ReaderCommandsTest, SelectionsTravelThroughFilesAndTheLanguageCommandRelabelsTheHiddenWindow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reader.ezz"));
    IniFile ini;
    ini.WriteString(QStringLiteral("20260101000000000"), QStringLiteral("ReaderModelIdx"), QStringLiteral("4"));
    ini.WriteString(QStringLiteral("20260101000000000"), QStringLiteral("PortNoIdx"), QStringLiteral("2"));
    QString error;
    ASSERT_TRUE(ini.Write(path, &error)) << error.toStdString();

    services.openAnswers.enqueue(path);
    window->OpenDataPanelClick();
    ASSERT_NE(frmMeibiaoyi, nullptr);
    EXPECT_FALSE(frmMeibiaoyi->isVisible());
    EXPECT_EQ(frmMeibiaoyi->cbMeiBiaoYi->currentIndex(), 4);
    EXPECT_EQ(frmMeibiaoyi->cbDuanKou->currentText(), QStringLiteral("Com3"));

    window->LangPanelClick();
    EXPECT_EQ(frmMeibiaoyi->windowTitle(), QStringLiteral("酶标仪读数"));
    EXPECT_EQ(frmMeibiaoyi->Button2->text(), QStringLiteral("连接"));

    // Saving records the existing window's selections.
    frmMeibiaoyi->cbDuanKou->setCurrentIndex(6);
    const QString saved = dir.filePath(QStringLiteral("saved.ezz"));
    services.saveAnswers.enqueue(saved);
    window->SaveDataPanelClick();
    IniFile written;
    ASSERT_EQ(written.Read(saved, &error), IniFile::ReadResult::Loaded);
    const QString section = written.SectionNames().value(0);
    EXPECT_EQ(written.ReadInteger(section, QStringLiteral("ReaderModelIdx"), -9), 4);
    EXPECT_EQ(written.ReadInteger(section, QStringLiteral("PortNoIdx"), -9), 6);

    // The Reading command shows the window loading created, with its selections.
    window->ReadingPanelClick();
    Settle();
    EXPECT_EQ(shown, QStringList{"酶标仪读数"});
    EXPECT_EQ(frmMeibiaoyi, nullptr);
}

} // namespace
