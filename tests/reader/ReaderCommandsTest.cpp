// The main window's and the editor's ways into the reader window, with scripted dialogs.
#include "app/MainWindow.h"
#include "experiment/AbsorbanceGridView.h"
#include "experiment/ExperimentEditor.h"
#include "files/IniFile.h"
#include "lang/Language.h"
#include "reader/ReaderWindow.h"
#include "support/FindChild.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>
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
        window->showModal = [this](QDialog& dialog) {
            auto* reader = qobject_cast<ReaderWindow*>(&dialog);
            ASSERT_NE(reader, nullptr);
            ASSERT_EQ(reader, window->Reader());
            shown << dialog.windowTitle();
            records << reader->Session().Record();
            // What the user sees: only Connect enabled.
            EXPECT_TRUE(Child<QPushButton>(reader, "connectButton")->isEnabled());
            EXPECT_FALSE(Child<QPushButton>(reader, "trayButton")->isEnabled());
            EXPECT_FALSE(Child<QPushButton>(reader, "readButton")->isEnabled());
            reader->close();
        };
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_NE(window->Editor(), nullptr);
    }

    void TearDown() override
    {
        const QPointer<ReaderWindow> reader = window->Reader();
        window.reset();
        EXPECT_TRUE(reader.isNull()) << "the main window frees a reader window that loading created";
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
    window->ReadFromReader();
    Settle();
    EXPECT_EQ(window->Reader(), nullptr);

    SetEnglish(false);
    window->Editor()->AbsorbanceGrid()->ReaderAction()->trigger();
    Settle();

    EXPECT_EQ(shown, (QStringList{"Microplate Reader Reading", "酶标仪读数"}));
    EXPECT_EQ(records, (QList<ExperimentRecord*>{&window->Editor()->Record(), &window->Editor()->Record()}));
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
    window->OpenData();
    ASSERT_NE(window->Reader(), nullptr);
    EXPECT_FALSE(window->Reader()->isVisible());
    EXPECT_EQ(Child<QComboBox>(window->Reader(), "modelList")->currentIndex(), 4);
    EXPECT_EQ(Child<QComboBox>(window->Reader(), "portList")->currentText(), QStringLiteral("Com3 (/dev/ttyS2)"));

    window->ToggleLanguage();
    EXPECT_EQ(window->Reader()->windowTitle(), QStringLiteral("酶标仪读数"));
    EXPECT_EQ(Child<QPushButton>(window->Reader(), "connectButton")->text(), QStringLiteral("连接"));

    // Saving records the existing window's selections.
    Child<QComboBox>(window->Reader(), "portList")->setCurrentIndex(6);
    const QString saved = dir.filePath(QStringLiteral("saved.ezz"));
    services.saveAnswers.enqueue(saved);
    window->SaveData();
    IniFile written;
    ASSERT_EQ(written.Read(saved, &error), IniFile::ReadResult::Loaded);
    const QString section = written.SectionNames().value(0);
    EXPECT_EQ(written.ReadInteger(section, QStringLiteral("ReaderModelIdx"), -9), 4);
    EXPECT_EQ(written.ReadInteger(section, QStringLiteral("PortNoIdx"), -9), 6);

    // The Reading command shows the window loading created, with its selections.
    window->ReadFromReader();
    Settle();
    EXPECT_EQ(shown, QStringList{"酶标仪读数"});
    EXPECT_EQ(window->Reader(), nullptr);
}

} // namespace
