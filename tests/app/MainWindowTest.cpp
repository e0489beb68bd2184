// The main window driven as a user would, with scripted dialogs and real files in a temporary folder.
#include "app/MainWindow.h"
#include "app/CommandPanel.h"
#include "app/HelpWindow.h"
#include "app/HintRouter.h"
#include "app/QtUiServices.h"
#include "app/Workspace.h"
#include "base/AppFolders.h"
#include "base/Clock.h"
#include "experiment/ExperimentEditor.h"
#include "experiment/ExperimentRecord.h"
#include "files/ExperimentFile.h"
#include "lang/Language.h"
#include "records/RecordKeeper.h"
#include "support/FindChild.h"
#include "support/ScriptedServices.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A fixed clock makes a new record's test date predictable, so tests can compare it exactly.
const QDateTime kNow(QDate(2026, 3, 9), QTime(10, 20, 30));

// The question asked before unsaved work would be lost, built through Translate so that it matches
// what the window asks in the current language.
QString Unsaved()
{
    return Translate(QStringLiteral("你辛辛苦苦填入的数据没有保存，现在保存吗？"));
}

// Each test gets a fresh window in English, with a fixed clock, its own temporary folder and
// records database, and modal dialogs recorded by title instead of run, so nothing blocks.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetEnglish(true);
        Clock::SetFixed(kNow);
        ASSERT_TRUE(dir.isValid());
        // The window runs on the scripted services, so each question, message, dialog and status
        // it produces lands in their queues and lists instead of on screen.
        window = std::make_unique<MainWindow>(services);
        // Calculations and saves are recorded in a database of the test's own.
        RecordLocation records;
        records.path = dir.filePath(QStringLiteral("records.sqlite"));
        window->Session().Keeper().SetLocation(records);
        // Replacing showModal keeps a modal dialog from running its own event loop, which would
        // wait forever in a test; only the dialog's title is kept for checks.
        window->showModal = [this](QDialog& dialog) { modalShown.append(dialog.windowTitle()); };
        window->show();
        // Focus and mouse tests need a window that is really on screen before they begin.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_NE(window->Editor(), nullptr);
    }

    void TearDown() override
    {
        // Members are destroyed in reverse order, so dir would go before window. Resetting the
        // window here closes it and its records database while the temporary folder still exists.
        window.reset();
        Clock::SetFixed(QDateTime());
        SwitchLanguage(true);
    }

    ExperimentRecord& Record() { return window->Editor()->Record(); }
    QString PathIn(const QString& name) const { return dir.filePath(name); }
    // A path no save can write: its folder is a file.
    QString UnwritablePath()
    {
        // Opening for writing creates an empty file named blocker, so the returned path has a file
        // where its folder should be.
        QFile blocker(PathIn(QStringLiteral("blocker")));
        blocker.open(QIODevice::WriteOnly);
        return PathIn(QStringLiteral("blocker/experiment.ezz"));
    }

    // Declared before window, so the services outlive the window that uses them.
    ScriptedServices services;
    std::unique_ptr<MainWindow> window;
    QTemporaryDir dir;
    QStringList modalShown;
};

// [*] is Qt's placeholder for the modified mark: it stays in the raw title and is shown only while
// the window is modified.
TEST_F(MainWindowTest, StartsInEnglishWithTheEditorInTheFirstTabAndNothingUnsaved)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Corvane Vet ELISA Calculator[*]"));
    EXPECT_EQ(Child<CommandPanel>(window.get(), "readingPanel")->Label()->text(), QStringLiteral("Reading"));
    EXPECT_EQ(Child<CommandPanel>(window.get(), "openDataPanel")->Label()->text(), QStringLiteral("Open Data"));
    EXPECT_EQ(Child<CommandPanel>(window.get(), "saveDataPanel")->Label()->text(), QStringLiteral("Save Data"));
    EXPECT_EQ(Child<CommandPanel>(window.get(), "helpPanel")->Label()->text(), QStringLiteral("Help"));
    EXPECT_EQ(Child<CommandPanel>(window.get(), "languagePanel")->Label()->text(), QStringLiteral("En/中"));
    EXPECT_EQ(Child<QLabel>(window.get(), "statusText")->text(), QStringLiteral("Ready"));
    EXPECT_EQ(Child<CommandPanel>(window.get(), "openDataPanel")->statusTip(),
              QStringLiteral("Open the historical experimental data"));

    ASSERT_EQ(Child<Workspace>(window.get(), "workspace")->count(), 1);
    EXPECT_EQ(Child<Workspace>(window.get(), "workspace")->tabText(0), QStringLiteral("Experiment Setup           "));
    EXPECT_EQ(window->Editor()->parentWidget(), Child<Workspace>(window.get(), "workspace")->widget(0));
    // With only the editor's tab open, its close glyph stays hidden.
    EXPECT_TRUE(Child<Workspace>(window.get(), "workspace")->CloseGlyph()->isHidden());

    EXPECT_FALSE(Record().IsModified());
    EXPECT_EQ(Record().Text(ExperimentRecord::TestMethod), QStringLiteral("ELISA"));
    EXPECT_EQ(Record().Text(ExperimentRecord::KitBrand), QStringLiteral("Corvane"));
    // The new record takes its test date from the fixed clock.
    EXPECT_EQ(Record().TestDate(), kNow);
    EXPECT_TRUE(services.messages.isEmpty());
}

// A fresh start puts the focus in the first field, and Tab stops only where the user sees the focus: the editor's
// controls in their order, the workspace's tabs, nothing hidden or empty.
TEST_F(MainWindowTest, FocusStartsInTheFirstFieldAndTabStopsOnlyWhereItShows)
{
    QApplication::setActiveWindow(window.get());
    // Processing events lets the activation take effect before the focus widget is read.
    QCoreApplication::processEvents();
    QWidget* first = window->Editor()->FieldEdit(ExperimentRecord::ProductCode);
    EXPECT_EQ(QApplication::focusWidget(), first);
    first->setFocus();
    const QList<QWidget*> chain = window->Editor()->TabChain();
    QStringList elsewhere;
    // The loop stops after 100 presses, so a chain that never comes back to the first field ends
    // instead of hanging, and the check after the loop fails.
    for (int presses = 0; presses < 100; ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (focus == first)
            break;
        // A stop outside the editor's chain, or on a widget that is not visible, is noted by class
        // and object name, so a failure lists every unexpected stop at once.
        if (!chain.contains(focus) || !focus->isVisible())
            elsewhere << QStringLiteral("%1 %2").arg(QLatin1String(focus->metaObject()->className()),
                                                     focus->objectName());
    }
    EXPECT_EQ(QApplication::focusWidget(), first) << "Tab comes round to the first field";
    EXPECT_TRUE(elsewhere.isEmpty()) << elsewhere.join(QStringLiteral(", ")).toStdString();
}

// --- closing ---

struct CloseCase
{
    const char* name;
    bool edit;
    // Answers to the unsaved-data question, used in order.
    QList<SaveChoice> answers;
    // What follows a Save answer: no file dialog, a cancelled one, a writable path, or a path that
    // cannot be written.
    enum { NoDialog, Cancel, Good, Bad } save;
    bool closes;
    bool fileWritten;
};

class ClosePrompt : public MainWindowTest, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(ClosePrompt, AsksOnlyAboutUnsavedDataAndClosesOnlyWhenNothingIsLost)
{
    const CloseCase& c = GetParam();
    if (c.edit)
        Record().SetText(ExperimentRecord::ProductCode, QStringLiteral("PRV"));
    for (SaveChoice answer : c.answers)
        services.saveChoices.enqueue(answer);
    // Bad gets a path whose folder is a file. Every other case targets a writable file, so
    // fileWritten shows whether a save reached the disk.
    const QString target = c.save == CloseCase::Bad ? UnwritablePath() : PathIn(QStringLiteral("closing.ezz"));
    // An empty file name is how the scripted dialog answers Cancel.
    if (c.save == CloseCase::Cancel)
        services.saveAnswers.enqueue(QString());
    else if (c.save != CloseCase::NoDialog)
        services.saveAnswers.enqueue(target);

    // close() returns whether the window accepted the close, so false means something kept it
    // open.
    EXPECT_EQ(window->close(), c.closes);

    // Only an edited record asks the question, and it asks only once.
    EXPECT_EQ(services.questions.size(), c.edit ? 1 : 0);
    if (c.edit) {
        EXPECT_EQ(services.questions.constFirst(), Unsaved());
    }
    // Every scripted answer must be used up: one left over means that a dialog the case expected
    // never came.
    EXPECT_TRUE(services.saveChoices.isEmpty() && services.saveAnswers.isEmpty());
    EXPECT_EQ(QFile::exists(target), c.fileWritten);
    // Whatever kept the window open kept the data with it.
    if (!c.closes) {
        EXPECT_TRUE(Record().IsModified());
        EXPECT_EQ(Record().Text(ExperimentRecord::ProductCode), QStringLiteral("PRV"));
    }
    // A failed save shows one message naming the file and leaves the record modified, which is
    // what kept the window open.
    if (c.save == CloseCase::Bad) {
        ASSERT_EQ(services.messages.size(), 1);
        EXPECT_TRUE(services.messages.constFirst().contains(QStringLiteral("experiment.ezz")));
        EXPECT_TRUE(Record().IsModified());
    }
}

// SaveThenCancelDialog chooses Save but cancels the file dialog, so nothing is written and the
// window stays open with the data. SaveButSaveFailed shows that a save that fails also keeps the
// window open.
INSTANTIATE_TEST_SUITE_P(
    Paths, ClosePrompt,
    ::testing::Values(CloseCase{"Clean", false, {}, CloseCase::NoDialog, true, false},
                      CloseCase{"DontSave", true, {SaveChoice::DontSave}, CloseCase::NoDialog, true, false},
                      CloseCase{"Cancel", true, {SaveChoice::Cancel}, CloseCase::NoDialog, false, false},
                      CloseCase{"SaveThenCancelDialog", true, {SaveChoice::Save}, CloseCase::Cancel, false, false},
                      CloseCase{"SaveAndSaved", true, {SaveChoice::Save}, CloseCase::Good, true, true},
                      CloseCase{"SaveButSaveFailed", true, {SaveChoice::Save}, CloseCase::Bad, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, AfterASuccessfulSaveClosingAsksNothingUntilTheNextEdit)
{
    Record().SetText(ExperimentRecord::KitName, QStringLiteral("PRRS"));
    services.saveAnswers.enqueue(PathIn(QStringLiteral("a.ezz")));
    EXPECT_EQ(window->SaveData(), MainWindow::SaveOutcome::Saved);
    // TakeMessages empties the message list, so the later close is checked on its own.
    EXPECT_TRUE(services.TakeMessages().isEmpty()) << "no box for a save that went well";
    EXPECT_EQ(services.statuses, QStringList{QStringLiteral("Saved successfully")});
    EXPECT_FALSE(Record().IsModified());

    // A later edit marks the record modified again, so the next close asks once more.
    Record().SetText(ExperimentRecord::Tester, QStringLiteral("Li"));
    services.saveChoices.enqueue(SaveChoice::DontSave);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(services.questions.size(), 1);
}

// --- saving ---

struct NameCase
{
    const char* name;
    const char* code;
    const char* kit;
    QDate testDate;
    const char* expected;
};

class ProposedName : public MainWindowTest, public ::testing::WithParamInterface<NameCase>
{
};

// The save dialog is cancelled, which lets the test read the proposed name without writing any
// file.
TEST_P(ProposedName, IsCodeNameAndTestDateInTheExportFolder)
{
    const NameCase& c = GetParam();
    Record().SetText(ExperimentRecord::ProductCode, QString::fromUtf8(c.code));
    Record().SetText(ExperimentRecord::KitName, QString::fromUtf8(c.kit));
    Record().SetTestDate(QDateTime(c.testDate, QTime(8, 0)));
    services.saveAnswers.enqueue(QString());

    // A record with no file yet goes through the dialog, and the empty answer makes the outcome
    // Cancelled.
    EXPECT_EQ(window->SaveData(), MainWindow::SaveOutcome::Cancelled);

    ASSERT_EQ(services.dialogs.size(), 1);
    const FileDialogRequest& request = services.dialogs.constFirst();
    EXPECT_EQ(request.fileName, QString::fromUtf8(c.expected));
    EXPECT_EQ(request.defaultExt, QStringLiteral("ezz"));
    EXPECT_TRUE(request.filter.contains(QStringLiteral("*.ezz")));
    // The dialog starts in the export folder, and that folder must already exist.
    EXPECT_EQ(request.initialDir, ExportFolder());
    EXPECT_TRUE(QFileInfo(request.initialDir).isDir());
    EXPECT_TRUE(Record().IsModified()) << "a cancelled save leaves the record unsaved";
    EXPECT_TRUE(services.messages.isEmpty());
}

// In OnlyProductCode the kit name is one space, which trims to empty and is left out, so no
// doubled dash appears. In UnsafeCharacters the slash becomes one underscore and each of the seven
// characters after "x_y" becomes one, while the dash that joins the parts stays. TestDateNotToday
// shows that the date comes from the record, not from the clock.
INSTANTIATE_TEST_SUITE_P(
    Names, ProposedName,
    ::testing::Values(NameCase{"Empty", "", "", QDate(2026, 3, 9), "Experiment-20260309.ezz"},
                      NameCase{"OnlyKitName", "", "PRRS Ab", QDate(2026, 3, 9), "PRRS Ab-20260309.ezz"},
                      NameCase{"OnlyProductCode", "PRV-01", " ", QDate(2026, 3, 9), "PRV-01-20260309.ezz"},
                      NameCase{"Typed", "PRV-01", "PRRS Ab", QDate(2026, 3, 9), "PRV-01-PRRS Ab-20260309.ezz"},
                      NameCase{"TestDateNotToday", "A", "B", QDate(2024, 12, 31), "A-B-20241231.ezz"},
                      NameCase{"Chinese", "货号", "猪瘟抗体", QDate(2026, 1, 2), "货号-猪瘟抗体-20260102.ezz"},
                      NameCase{"UnsafeCharacters", "A/B", "x:y*?\"<>|\\", QDate(2026, 3, 9),
                               "A_B-x_y_______-20260309.ezz"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ShortcutCase
{
    const char* name;
    QKeySequence keys;
    // What the command left behind: a dialog (open or save), a modal window, a message, or a status text.
    const char* expected;
};

class Shortcut : public MainWindowTest, public ::testing::WithParamInterface<ShortcutCase>
{
};

TEST_P(Shortcut, ReachesItsCommandFromAField)
{
    const ShortcutCase& c = GetParam();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // With the focus in a text field, the shortcut must still reach its command instead of being
    // typed into the field.
    QLineEdit* field = window->Editor()->FieldEdit(ExperimentRecord::KitName);
    field->setFocus();
    // One empty answer is queued for each dialog kind, so whichever dialog a shortcut opens is
    // cancelled at once.
    services.openAnswers.enqueue(QString());
    services.saveAnswers.enqueue(QString());
    QTest::keySequence(field, c.keys);

    const QString expected = QString::fromUtf8(c.expected);
    QString got;
    // The first trace found wins, in this order: a file dialog, then a modal window's title, then
    // a message, then the status text. The two file dialogs are told apart by the proposed file
    // name, which only the save dialog sets.
    if (!services.dialogs.isEmpty())
        got = services.dialogs.constFirst().fileName.isEmpty() ? QStringLiteral("open dialog")
                                                               : QStringLiteral("save dialog");
    else if (!modalShown.isEmpty())
        got = modalShown.constFirst();
    else if (!services.messages.isEmpty())
        got = services.messages.constFirst();
    else
        got = Child<QLabel>(window.get(), "statusText")->text();
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(window->Editor()->FieldEdit(ExperimentRecord::KitName)->text().isEmpty()) << "no key was typed";
}

// Calculating a fresh record stops at the plate layout check, and printing or exporting before any
// calculation is refused with a message.
INSTANTIATE_TEST_SUITE_P(
    Keys, Shortcut,
    ::testing::Values(ShortcutCase{"Open", QKeySequence(Qt::CTRL | Qt::Key_O), "open dialog"},
                      ShortcutCase{"SaveAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "save dialog"},
                      // A new experiment has no file yet: Save asks for one.
                      ShortcutCase{"Save", QKeySequence(Qt::CTRL | Qt::Key_S), "save dialog"},
                      ShortcutCase{"Help", QKeySequence(Qt::Key_F1), "User Guide"},
                      ShortcutCase{"Calculate", QKeySequence(Qt::Key_F9), "Positive control plate layout error!"},
                      ShortcutCase{"CalculateCtrlR", QKeySequence(Qt::CTRL | Qt::Key_R),
                                   "Positive control plate layout error!"},
                      ShortcutCase{"PrintWithoutReport", QKeySequence(Qt::CTRL | Qt::Key_P),
                                   "No report to print: calculate the current experiment first."},
                      ShortcutCase{"ExportWithoutReport", QKeySequence(Qt::CTRL | Qt::Key_E),
                                   "No report to print: calculate the current experiment first."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, SaveKeySavesIntoTheExperimentsOwnFile)
{
    const QString file = PathIn(QStringLiteral("own.ezz"));
    Record().SetText(ExperimentRecord::KitName, QStringLiteral("PRRS Ab"));
    services.saveAnswers.enqueue(file);
    ASSERT_EQ(window->SaveData(), MainWindow::SaveOutcome::Saved);
    // A successful save through the dialog makes the chosen path the experiment's file.
    EXPECT_EQ(window->Session().FileName(), file);
    // The first save's dialog and messages are cleared, so only what the second save does is
    // checked.
    services.dialogs.clear();
    services.TakeMessages();

    Record().SetText(ExperimentRecord::Tester, QStringLiteral("Li"));
    // The session's Save writes straight to the remembered file: it goes through SaveAs only while
    // the file name is empty.
    EXPECT_EQ(window->Session().Save(), MainWindow::SaveOutcome::Saved);
    EXPECT_TRUE(services.dialogs.isEmpty()) << "no dialog for a file the experiment already has";
    EXPECT_FALSE(Record().IsModified());
    // Reading the file back into a separate record shows that the second change reached the disk.
    ExperimentRecord reread(services);
    ASSERT_TRUE(LoadFromIni(reread, file, services));
    EXPECT_EQ(reread.Text(ExperimentRecord::Tester), QStringLiteral("Li"));

    // A new experiment forgets the file.
    window->Session().StartNewExperiment();
    EXPECT_TRUE(window->Session().FileName().isEmpty());
}

TEST_F(MainWindowTest, UnsavedChangesAreMarkedInTheTitleAndOnTheEditorsTab)
{
    // Returns the window's modified flag and whether the first tab's trimmed text ends with a
    // star, so both marks are checked together.
    const auto marked = [this] {
        return std::make_pair(window->isWindowModified(),
                              Child<Workspace>(window.get(), "workspace")->tabText(0).trimmed().endsWith(u'*'));
    };
    EXPECT_EQ(marked(), std::make_pair(false, false)) << "a new experiment has nothing unsaved";
    Record().SetText(ExperimentRecord::ProductCode, QStringLiteral("PRV-01"));
    EXPECT_EQ(marked(), std::make_pair(true, true));
    services.saveAnswers.enqueue(PathIn(QStringLiteral("marked.ezz")));
    ASSERT_EQ(window->SaveData(), MainWindow::SaveOutcome::Saved);
    // A successful save clears both marks.
    EXPECT_EQ(marked(), std::make_pair(false, false));
}

TEST_F(MainWindowTest, LongKitNameIsCutAndTheTestDateAndExtensionStay)
{
    Record().SetText(ExperimentRecord::ProductCode, QStringLiteral("PRV"));
    // Four hundred characters of three UTF-8 bytes each are far beyond a file name's limit, so the
    // name must be cut.
    Record().SetText(ExperimentRecord::KitName, QString(400, u'猪'));
    Record().SetTestDate(QDateTime(QDate(2026, 3, 9), QTime(8, 0)));
    // 255 bytes less "PRV-" and "-20260309.ezz" leave room for 79 characters of three bytes.
    EXPECT_EQ(ExperimentSession::ProposedFileName(Record()), "PRV-" + QString(79, u'猪') + "-20260309.ezz");
}

struct FailedSaveCase
{
    const char* name;
    bool fullDevice; // /dev/full; otherwise a path whose folder is a file
    const char* reason;
};

class FailedSave : public MainWindowTest, public ::testing::WithParamInterface<FailedSaveCase>
{
};

TEST_P(FailedSave, ShowsOnlyTheErrorWithTheFileAndItsReasonAndKeepsTheRecordUnsaved)
{
    const FailedSaveCase& c = GetParam();
    const QFileInfo device(QStringLiteral("/dev/full"));
    // /dev/full fails every write with "No space left on device"; where it is missing or is a
    // plain file, the case is skipped.
    if (c.fullDevice && (!device.exists() || device.isFile()))
        GTEST_SKIP() << "this system has no /dev/full device";
    Record().SetText(ExperimentRecord::ProductCode, QStringLiteral("PRV"));
    const QString path = c.fullDevice ? QStringLiteral("/dev/full") : UnwritablePath();
    services.saveAnswers.enqueue(path);
    EXPECT_EQ(window->SaveData(), MainWindow::SaveOutcome::Failed);
    ASSERT_EQ(services.messages.size(), 1);
    // The message must begin with the file's native path followed by a line break, with the reason
    // after it.
    EXPECT_TRUE(services.messages.constFirst().startsWith(
        QStringLiteral("Cannot save the file \"%1\".\n").arg(QDir::toNativeSeparators(path))))
        << services.messages.constFirst().toStdString();
    // An empty reason, as in FolderIsAFile, is contained in any text, so only the prefix is really
    // checked there.
    EXPECT_TRUE(services.messages.constFirst().contains(QLatin1String(c.reason)))
        << services.messages.constFirst().toStdString();
    EXPECT_TRUE(Record().IsModified());
}

INSTANTIATE_TEST_SUITE_P(Targets, FailedSave,
                         ::testing::Values(FailedSaveCase{"FolderIsAFile", false, ""},
                                           FailedSaveCase{"DeviceIsFull", true, "No space left on device"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, CommandsThatNeedTheEditorSayItIsMissing)
{
    // Deleting the editor widget makes Editor() return null, which each command that needs it must
    // handle.
    delete window->Editor();
    ASSERT_EQ(window->Editor(), nullptr);
    window->ReadFromReader();
    EXPECT_EQ(window->SaveData(), MainWindow::SaveOutcome::Failed);
    const QString missing = QStringLiteral("Please open the experiment setup window first");
    // Reading and saving each show the missing-editor message once, and neither opens a dialog.
    EXPECT_EQ(services.messages, QStringList({missing, missing}));
    EXPECT_TRUE(services.dialogs.isEmpty());
    // With no editor there is no record to ask about, so the close goes through.
    EXPECT_TRUE(window->close()) << "nothing to ask about without an editor";
}

// --- opening ---

class OpenData : public MainWindowTest
{
protected:
    // A file holding an experiment with product code "SAVED".
    QString SavedFile()
    {
        // A separate record with its own services, so writing the file adds nothing to the
        // window's scripted lists.
        ScriptedServices quiet;
        ExperimentRecord other(quiet);
        other.ResetToNew();
        other.SetText(ExperimentRecord::ProductCode, QStringLiteral("SAVED"));
        const QString path = PathIn(QStringLiteral("saved.ezz"));
        EXPECT_TRUE(SaveToFile(other, path, quiet));
        return path;
    }
};

TEST_F(OpenData, LoadsIntoTheExistingEditorTab)
{
    const QString path = SavedFile();
    services.openAnswers.enqueue(path);
    window->OpenData();

    EXPECT_EQ(Record().Text(ExperimentRecord::ProductCode), QStringLiteral("SAVED"));
    EXPECT_FALSE(Record().IsModified());
    EXPECT_EQ(Child<Workspace>(window.get(), "workspace")->count(), 1);
    // A clean record opens without asking anything.
    EXPECT_TRUE(services.questions.isEmpty());
    EXPECT_TRUE(services.messages.isEmpty());
    // The expected status goes through Translate, so it follows the current language.
    EXPECT_EQ(services.statuses, QStringList{Translate(QStringLiteral("加载成功"))});
    ASSERT_EQ(services.dialogs.size(), 1);
    EXPECT_EQ(services.dialogs.constFirst().initialDir, ExportFolder());
    EXPECT_TRUE(services.dialogs.constFirst().filter.contains(QStringLiteral("*.ezz")));
}

TEST_F(OpenData, CancelledDialogChangesNothing)
{
    // Don't Save lets the opening go on to the file dialog; cancelling that dialog must leave the
    // edited record as it was and still modified.
    Record().SetText(ExperimentRecord::ProductCode, QStringLiteral("MINE"));
    services.saveChoices.enqueue(SaveChoice::DontSave);
    services.openAnswers.enqueue(QString());
    window->OpenData();
    EXPECT_EQ(Record().Text(ExperimentRecord::ProductCode), QStringLiteral("MINE"));
    EXPECT_TRUE(Record().IsModified());
    EXPECT_TRUE(services.messages.isEmpty());
}

struct OpenCase
{
    const char* name;
    SaveChoice saveFirst;   // answer to the unsaved-data question
    const char* saveAnswer; // null: no save dialog expected; "": cancelled; else a file name
    bool opened;            // whether the open dialog came and the file was loaded
    const char* productCodeAfter;
};

class OpenWithUnsavedWork : public OpenData, public ::testing::WithParamInterface<OpenCase>
{
};

TEST_P(OpenWithUnsavedWork, OffersToSaveFirstAndOpensOnlyWhenNothingIsLost)
{
    const OpenCase& c = GetParam();
    const QString path = SavedFile();
    Record().SetText(ExperimentRecord::ProductCode, QStringLiteral("MINE"));
    services.saveChoices.enqueue(c.saveFirst);
    const QString mine = PathIn(QStringLiteral("mine.ezz"));
    // A non-empty saveAnswer saves to mine.ezz, an empty one queues a cancelled save dialog, and
    // null queues nothing.
    if (c.saveAnswer)
        services.saveAnswers.enqueue(*c.saveAnswer ? mine : QString());
    if (c.opened)
        services.openAnswers.enqueue(path);

    window->OpenData();

    EXPECT_EQ(services.questions, QStringList{Unsaved()});
    EXPECT_TRUE(services.saveAnswers.isEmpty() && services.openAnswers.isEmpty());
    EXPECT_EQ(Record().Text(ExperimentRecord::ProductCode), QString::fromUtf8(c.productCodeAfter));
    // mine.ezz exists only when the save dialog was given a name.
    EXPECT_EQ(QFile::exists(mine), c.saveAnswer && *c.saveAnswer);
    // One save dialog if the case scripted one, plus the open dialog when opening went ahead.
    EXPECT_EQ(services.dialogs.size(), (c.saveAnswer ? 1 : 0) + (c.opened ? 1 : 0));
    for (const QString& message : services.messages)
        EXPECT_FALSE(message.contains(QStringLiteral("unscripted"))) << message.toStdString();
}

// In SaveCancelledStops, Save is chosen but its dialog is cancelled, so no save happens and
// OpenData stops before its open dialog.
INSTANTIATE_TEST_SUITE_P(Answers, OpenWithUnsavedWork,
                         ::testing::Values(OpenCase{"DontSaveDiscards", SaveChoice::DontSave, nullptr, true, "SAVED"},
                                           OpenCase{"CancelStops", SaveChoice::Cancel, nullptr, false, "MINE"},
                                           OpenCase{"SaveThenOpens", SaveChoice::Save, "mine", true, "SAVED"},
                                           OpenCase{"SaveCancelledStops", SaveChoice::Save, "", false, "MINE"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- language and help ---

TEST_F(MainWindowTest, TheLanguageButtonReadsAsTheUserGuideNamesIt)
{
    // Runs once in each language: the button's caption, followed by that language's own colon,
    // must appear in the guide of the current language before the language is toggled.
    for (int i = 0; i < 2; ++i) {
        const QString caption = Child<CommandPanel>(window.get(), "languagePanel")->Label()->text();
        const QString guide = IsEnglish() ? EnglishUserGuide() : ChineseUserGuide();
        EXPECT_TRUE(guide.contains(caption + (IsEnglish() ? QStringLiteral(":") : QStringLiteral("："))))
            << caption.toStdString();
        // After two toggles the language is back where SetUp put it.
        window->ToggleLanguage();
    }
}

TEST(MessageBoxTitle, TheBoxIsWideEnoughForTheProgramName)
{
    const QString title = QStringLiteral("Corvane Vet ELISA Calculator");
    QMessageBox box(QMessageBox::NoIcon, title, QStringLiteral("Saved successfully"), QMessageBox::Ok);
    FitTitle(box);
    box.adjustSize();
    QFont bold = box.font();
    bold.setBold(true);
    // The title is measured in bold, and 100 pixels more are required.
    EXPECT_GT(box.width(), QFontMetrics(bold).horizontalAdvance(title) + 100)
        << "room for the title beside the window manager's buttons";
}

TEST_F(MainWindowTest, QtsOwnTextsFollowTheLanguage)
{
    // The check needs Qt's own Chinese catalogue on disk; without it the test is skipped instead
    // of failing.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm")))
        GTEST_SKIP() << "Qt's translations are not installed (Debian package qt6-translations-l10n)";
    // The lambda asks Qt for the translation each time, so each call shows the catalogue loaded at
    // that moment.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    window->ToggleLanguage();
    EXPECT_EQ(cancel(), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("保存"));
    // Toggling back must drop the Chinese catalogue again.
    window->ToggleLanguage();
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
}

TEST_F(MainWindowTest, LanguageCommandRelabelsOnlyExistingWindowsAndTheirTabs)
{
    window->ToggleLanguage();
    EXPECT_FALSE(IsEnglish());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("岱禾动物疫病计算软件[*]"));
    EXPECT_EQ(Child<CommandPanel>(window.get(), "languagePanel")->Label()->text(), QStringLiteral("中/EN"));
    EXPECT_EQ(Child<QLabel>(window.get(), "statusText")->text(), QStringLiteral("准备就绪"));
    EXPECT_EQ(Child<CommandPanel>(window.get(), "readingPanel")->Label()->text(), QStringLiteral("读取"));
    EXPECT_EQ(Child<CommandPanel>(window.get(), "saveDataPanel")->statusTip(), QStringLiteral("保存当前实验数据"));
    EXPECT_EQ(Child<CommandPanel>(window.get(), "helpPanel")->statusTip(), QStringLiteral("View the user guide"));
    EXPECT_EQ(Child<CommandPanel>(window.get(), "languagePanel")->statusTip(), QStringLiteral("Switch the language"));
    EXPECT_EQ(Record().Text(ExperimentRecord::KitBrand), QStringLiteral("岱禾")) << "the editor was re-labelled";
    EXPECT_EQ(window->Help(), nullptr) << "no help window is created by a switch";
    // The default brand followed the language, which changed the record: its tab carries the unsaved mark.
    EXPECT_EQ(Child<Workspace>(window.get(), "workspace")->tabText(0), QStringLiteral("实验设置 *           "));

    window->ToggleLanguage();
    EXPECT_TRUE(IsEnglish());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Corvane Vet ELISA Calculator[*]"));
    EXPECT_EQ(Child<CommandPanel>(window.get(), "languagePanel")->Label()->text(), QStringLiteral("En/中"));
    EXPECT_EQ(Child<QLabel>(window.get(), "statusText")->text(), QStringLiteral("Ready"));
    // Switching back leaves the unsaved mark: the brand changed the record again, and nothing
    // saved it.
    EXPECT_EQ(Child<Workspace>(window.get(), "workspace")->tabText(0), QStringLiteral("Experiment Setup *           "));
}

TEST_F(MainWindowTest, HelpWindowIsCreatedOnceAndFollowsTheLanguage)
{
    window->ShowHelp();
    ASSERT_NE(window->Help(), nullptr);
    HelpWindow* first = window->Help();
    // The help window is only recorded by title, because showModal was replaced in SetUp.
    EXPECT_EQ(modalShown, QStringList{QStringLiteral("User Guide")});
    EXPECT_TRUE(first->guideText->toPlainText().startsWith(QStringLiteral("Welcome to Corvane Vet ELISA Calculator!")));

    window->ToggleLanguage();
    EXPECT_EQ(first->windowTitle(), QStringLiteral("使用帮助")) << "an existing help window is re-labelled";
    EXPECT_EQ(first->closeButton->text(), QStringLiteral("关闭"));

    window->ShowHelp();
    // The second request reuses the first window and shows it again, now with the Chinese guide.
    EXPECT_EQ(window->Help(), first);
    EXPECT_EQ(modalShown.size(), 2);
    EXPECT_TRUE(first->guideText->toPlainText().startsWith(QStringLiteral("欢迎使用岱禾动物疫病计算软件！")));
}

// --- mouse feedback ---

class MouseFeedback : public MainWindowTest
{
protected:
    // The point is mapped into window coordinates and the mouse moves over the window itself;
    // processing events lets the enter and leave events reach the widgets before any check.
    void MoveTo(QWidget* widget, QPoint local)
    {
        QTest::mouseMove(window->windowHandle(), widget->mapTo(window.get(), local));
        QCoreApplication::processEvents();
    }
    void MoveInto(QWidget* widget) { MoveTo(widget, widget->rect().center()); }
    bool StatusBecomes(const QString& text)
    {
        // Polls for up to two seconds, because the hint may arrive after the move.
        return QTest::qWaitFor([&] { return Child<QLabel>(window.get(), "statusText")->text() == text; }, 2000);
    }
};

TEST_F(MouseFeedback, PanelStaysLitOverItsIconAndLabelAndShowsItsHint)
{
    CommandPanel* panel = Child<CommandPanel>(window.get(), "openDataPanel");
    // A point in the top bar away from every panel leaves all panels unlit.
    MoveTo(Child<QWidget>(window.get(), "topBar"), QPoint(300, 5));
    EXPECT_FALSE(panel->IsOpaque());
    QTest::qWait(20);
    EXPECT_EQ(Child<QLabel>(window.get(), "statusText")->text(), QStringLiteral("Ready"))
        << "the hint was empty before and has not changed";

    MoveTo(panel, QPoint(2, 2));
    EXPECT_TRUE(panel->IsOpaque());
    const QString hint = QStringLiteral("Open the historical experimental data");
    EXPECT_TRUE(StatusBecomes(hint));

    // Moving onto the label or the icon, which are children of the panel, must not count as
    // leaving it.
    for (QWidget* child : {static_cast<QWidget*>(panel->Label()), static_cast<QWidget*>(panel->Icon())}) {
        MoveInto(child);
        EXPECT_TRUE(panel->IsOpaque());
        EXPECT_TRUE(StatusBecomes(hint)) << "icon and label show their panel's hint";
        MoveTo(panel, QPoint(2, 2));
        EXPECT_TRUE(panel->IsOpaque());
    }

    // Moving to another panel's label lights that panel, turns off the first one and shows the new
    // hint.
    MoveInto(Child<CommandPanel>(window.get(), "saveDataPanel")->Label());
    EXPECT_FALSE(panel->IsOpaque());
    EXPECT_TRUE(Child<CommandPanel>(window.get(), "saveDataPanel")->IsOpaque());
    EXPECT_TRUE(StatusBecomes(QStringLiteral("Save the experimental data")));

    MoveTo(Child<QWidget>(window.get(), "topBar"), QPoint(300, 5));
    EXPECT_FALSE(Child<CommandPanel>(window.get(), "saveDataPanel")->IsOpaque());
    EXPECT_TRUE(StatusBecomes(QString())) << "nothing up the chain of the banner has a hint";
}

TEST_F(MouseFeedback, HintComesFromTheNearestAncestorWithOne)
{
    // A plain widget with a status tip in the status bar, holding a label that has no hint of its
    // own.
    auto* holder = new QWidget(Child<QWidget>(window.get(), "statusBar"));
    holder->setStatusTip(QStringLiteral("outer"));
    holder->setGeometry(400, 0, 60, 30);
    auto* inner = new QLabel(holder);
    inner->setGeometry(10, 5, 20, 20);
    holder->show();

    // The label has no hint, so the one from its parent is shown.
    MoveInto(inner);
    EXPECT_TRUE(StatusBecomes(QStringLiteral("outer")));
    // A tooltip on the label now counts as its own hint and wins over the parent's status tip.
    inner->setToolTip(QStringLiteral("inner"));
    // The mouse leaves the label and enters it again, so the hint is looked up anew.
    MoveTo(holder, QPoint(55, 2));
    MoveInto(inner);
    EXPECT_TRUE(StatusBecomes(QStringLiteral("inner")));
    EXPECT_EQ(Child<HintRouter>(window.get(), "hints")->WidgetUnderMouse(), inner);
}

TEST_F(MouseFeedback, HintUnderTheMouseFollowsTheLanguage)
{
    MoveInto(Child<CommandPanel>(window.get(), "openDataPanel")->Label());
    EXPECT_TRUE(StatusBecomes(QStringLiteral("Open the historical experimental data")));
    window->ToggleLanguage();
    EXPECT_TRUE(StatusBecomes(QStringLiteral("打开历史实验数据")));
    window->ToggleLanguage();
    EXPECT_TRUE(StatusBecomes(QStringLiteral("Open the historical experimental data")));
}

TEST_F(MouseFeedback, PressedLabelsReturnToTheirPlaceEvenWhenPressesOverlap)
{
    QLabel* label = Child<CommandPanel>(window.get(), "readingPanel")->Label();
    const QPoint start = label->pos();
    QTest::mousePress(label, Qt::LeftButton);
    // A left press shifts the label two pixels right and two down.
    EXPECT_EQ(label->pos(), start + QPoint(2, 2));
    QTest::mouseRelease(label, Qt::LeftButton);
    // A right press follows straight after the left release, so the two returns overlap; the label
    // must still end at its start.
    QTest::mousePress(label, Qt::RightButton);
    QTest::mouseRelease(label, Qt::RightButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->pos() == start; }, 2000));
    // A further wait makes sure that no late step moves the label away again.
    QTest::qWait(120);
    EXPECT_EQ(label->pos(), start);
    EXPECT_TRUE(Child<CommandPanel>(window.get(), "readingPanel")->Icon()->pos() == QPoint(14, 15))
        << "icons have no press animation";
}

TEST_F(MouseFeedback, ClickOnLabelIconOrPanelRunsTheCommand)
{
    // The label, the icon and the panel each toggle the language once; the third click leaves
    // Chinese, which TearDown puts back.
    QWidget* targets[] = {Child<CommandPanel>(window.get(), "languagePanel")->Label(),
                          Child<CommandPanel>(window.get(), "languagePanel")->Icon(),
                          Child<CommandPanel>(window.get(), "languagePanel")};
    bool english = true;
    for (QWidget* target : targets) {
        // The click lands three pixels in from each target's corner.
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(3, 3));
        english = !english;
        EXPECT_EQ(IsEnglish(), english) << target->objectName().toStdString();
    }
}

} // namespace
