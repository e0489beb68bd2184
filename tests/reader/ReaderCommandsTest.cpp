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

// SetUp replaces showModal with a hook. The hook checks that the dialog is the main window's own
// reader window and records its title and session record. It expects only Connect to be enabled,
// then closes the window instead of running it modally.
class ReaderCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetEnglish(true);
        // English is set before the main window is built, so the first title is the English one.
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
        // A QPointer turns null once its object is deleted. That lets the check after the reset
        // see whether the main window freed the reader window.
        const QPointer<ReaderWindow> reader = window->Reader();
        window.reset();
        EXPECT_TRUE(reader.isNull()) << "the main window frees its reader window";
        SetEnglish(true);
    }

    // Lets the closed reader window free itself.
    static void Settle()
    {
        // Runs pending events, then delivers the deferred deletions explicitly. That lets a closed
        // reader window be deleted before Reader() is checked.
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
    // After closing, the main window holds no reader window until the next command.
    EXPECT_EQ(window->Reader(), nullptr);

    // The second entry point runs in Chinese, so the two recorded titles differ in language.
    SetEnglish(false);
    window->Editor()->AbsorbanceGrid()->ReaderAction()->trigger();
    Settle();

    EXPECT_EQ(shown, (QStringList{"Microplate Reader Reading", "酶标仪读数"}));
    // Both entry points hand the window the editor's own record object.
    EXPECT_EQ(records, (QList<ExperimentRecord*>{&window->Editor()->Record(), &window->Editor()->Record()}));
    EXPECT_TRUE(services.messages.isEmpty());
}

TEST_F(ReaderCommandsTest, SelectionsTravelThroughFilesWithoutAWindowUntilTheReadingCommand)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reader.ezz"));
    IniFile ini;
    // The file sets model index 4 and port index 2.
    ini.WriteString(QStringLiteral("20260101000000000"), QStringLiteral("ReaderModelIdx"), QStringLiteral("4"));
    ini.WriteString(QStringLiteral("20260101000000000"), QStringLiteral("PortNoIdx"), QStringLiteral("2"));
    QString error;
    ASSERT_TRUE(ini.Write(path, &error)) << error.toStdString();

    services.openAnswers.enqueue(path);
    window->OpenData();
    EXPECT_EQ(window->Reader(), nullptr) << "opening a file creates no window";
    // Switches to Chinese, so the window later shows the file's choices relabelled.
    window->ToggleLanguage();

    // The Reading command shows the file's selections in the current language; the user picks another port.
    QStringList seen;
    window->showModal = [&](QDialog& dialog) {
        auto* reader = qobject_cast<ReaderWindow*>(&dialog);
        ASSERT_NE(reader, nullptr);
        seen << dialog.windowTitle() << Child<QPushButton>(reader, "connectButton")->text()
             << Child<QComboBox>(reader, "portList")->currentText();
        EXPECT_EQ(Child<QComboBox>(reader, "modelList")->currentIndex(), 4);
        // Picking index 6 in the window changes the experiment's choice; the saved file must hold
        // PortNoIdx 6.
        Child<QComboBox>(reader, "portList")->setCurrentIndex(6);
        reader->close();
    };
    window->ReadFromReader();
    Settle();
    EXPECT_EQ(seen, (QStringList{"酶标仪读数", "连接", "Com3 (/dev/ttyS2)"}));
    EXPECT_EQ(window->Reader(), nullptr);

    // Saving writes the experiment's choice.
    const QString saved = dir.filePath(QStringLiteral("saved.ezz"));
    services.saveAnswers.enqueue(saved);
    window->SaveData();
    IniFile written;
    ASSERT_EQ(written.Read(saved, &error), IniFile::ReadResult::Loaded);
    // The file has a single section, so the first section name is the experiment's.
    const QString section = written.SectionNames().value(0);
    EXPECT_EQ(written.ReadInteger(section, QStringLiteral("ReaderModelIdx"), -9), 4);
    EXPECT_EQ(written.ReadInteger(section, QStringLiteral("PortNoIdx"), -9), 6);
}

} // namespace
