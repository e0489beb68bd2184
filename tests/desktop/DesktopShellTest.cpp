// The main window in its desktop session: files from the command line and from drops, the recent experiments on
// the Open Data panel, and the recovery copy, with scripted dialogs and real files in a temporary folder.
#include "app/MainWindow.h"
#include "base/Clock.h"
#include "desktop/AutoSaver.h"
#include "desktop/DesktopSession.h"
#include "desktop/RecoverySlot.h"
#include "experiment/AbsorbanceGridView.h"
#include "experiment/ExperimentEditor.h"
#include "experiment/ExperimentRecord.h"
#include "files/ExperimentFile.h"
#include "files/TemplateFile.h"
#include "lang/Language.h"
#include "reader/ReaderWindow.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Texts the shell reports through the scripted services; SetUp switches to English so these
// compare directly.
const QString kLoaded = QStringLiteral("Loaded successfully");
const QString kImported = QStringLiteral("Imported successfully");

// Allows longer than the saver tests, with 20 ms slices, for window start-up and file opening.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s)
{
    QDeadlineTimer deadline(limit);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Passed through Translate so the expected question matches the current language.
QString UnsavedQuestion()
{
    return Translate(QStringLiteral("你辛辛苦苦填入的数据没有保存，现在保存吗？"));
}

// Puts both the settings file and the recovery folder inside the temporary folder, away from the
// user's own.
DesktopSession::Locations LocationsIn(const QTemporaryDir& dir)
{
    return {dir.filePath(QStringLiteral("config/corvane-elisa.ini")), dir.filePath(QStringLiteral("recovery"))};
}

// A main window as the program starts it, with its session in a scratch folder.
class SessionWindow
{
public:
    // session is declared before window, so it is built first and can be attached here.
    SessionWindow(const QTemporaryDir& dir, ScriptedServices& services, const QStringList& startFiles = {})
        : session(LocationsIn(dir)), window(services)
    {
        // A no-op showModal makes every modal dialog return at once instead of blocking the test.
        window.showModal = [](QDialog&) {};
        window.AttachSession(session);
        window.OpenOnStart(startFiles);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The start-up tasks run once the event loop has shown the window.
        QCoreApplication::processEvents();
    }

    ExperimentRecord& Record() { return window.Editor()->Record(); }

    DesktopSession session;
    MainWindow window;
};

class DesktopShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set in both SetUp and TearDown so a test that switches language does not affect later
        // ones.
        SetEnglish(true);
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { SetEnglish(true); }

    QString PathIn(const QString& name) const { return m_dir.filePath(name); }

    // An experiment file whose product code and first absorbance tell it apart.
    QString WriteExperiment(const QString& name, const QString& productCode)
    {
        // A separate quiet services object keeps messages from writing the file out of m_services,
        // which tests inspect.
        ScriptedServices quiet;
        ExperimentRecord record(quiet);
        record.SetText(ExperimentRecord::ProductCode, productCode);
        record.SetText(ExperimentRecord::KitName, QStringLiteral("Kit"));
        record.SetAbsorbance(0, 0, QStringLiteral("0.7770"));
        EXPECT_TRUE(SaveToFile(record, PathIn(name), quiet));
        return PathIn(name);
    }

    // Writes a template that carries only a kit name and a threshold formula.
    QString WriteTemplate(const QString& name, const QString& kitName)
    {
        ScriptedServices quiet;
        ExperimentRecord record(quiet);
        record.SetText(ExperimentRecord::KitName, kitName);
        record.SetText(ExperimentRecord::ThresholdFormula, QStringLiteral("N*0.5"));
        EXPECT_TRUE(SaveTemplate(record, PathIn(name), quiet));
        return PathIn(name);
    }

    QTemporaryDir m_dir;
    ScriptedServices m_services;
};

// --- files given on the command line ---

TEST_F(DesktopShellTest, StartFilesOpenTheExperimentThenImportTheTemplate)
{
    const QString experiment = WriteExperiment(QStringLiteral("plate.ezz"), QStringLiteral("PLATE-1"));
    const QString kit = WriteTemplate(QStringLiteral("kit.etm"), QStringLiteral("Kit from template"));
    // Template first on the command line: it still goes into the opened experiment, not into the one replaced.
    SessionWindow started(m_dir, m_services, {kit, experiment});

    // One import message and one load status show the template was applied after the experiment,
    // although it came first.
    EXPECT_EQ(m_services.messages, (QStringList{kImported}));
    EXPECT_EQ(m_services.statuses, (QStringList{kLoaded}));
    // The plate comes from the experiment, the kit settings from the template.
    EXPECT_EQ(started.Record().Absorbance(0, 0), QStringLiteral("0.7770"));
    EXPECT_EQ(started.Record().Text(ExperimentRecord::KitName), QStringLiteral("Kit from template"));
    EXPECT_EQ(started.Record().Text(ExperimentRecord::ThresholdFormula), QStringLiteral("N*0.5"));
    // The import leaves the record modified even though the experiment was just loaded.
    EXPECT_TRUE(started.Record().IsModified()); // an import is the user's change
    // Only the experiment enters the recent list, not the template.
    EXPECT_EQ(started.session.Recent().Files(), QStringList{experiment});
}

TEST_F(DesktopShellTest, FilesHandedOverAskAboutUnsavedWorkFirst)
{
    const QString first = WriteExperiment(QStringLiteral("first.ezz"), QStringLiteral("FIRST"));
    const QString second = WriteExperiment(QStringLiteral("second.ezz"), QStringLiteral("SECOND"));
    SessionWindow started(m_dir, m_services);
    started.Record().SetText(ExperimentRecord::Tester, QStringLiteral("typed, not saved"));

    // Save, then the save dialog cancelled: the opening stops and the typed work stays.
    m_services.saveChoices.enqueue(SaveChoice::Save);
    // An empty save path stands for the save dialog being cancelled.
    m_services.saveAnswers.enqueue(QString());
    started.window.Session().OpenFiles({first});
    // The unsaved-work question is asked before any file is opened.
    EXPECT_EQ(m_services.questions, QStringList{UnsavedQuestion()});
    EXPECT_EQ(started.Record().Text(ExperimentRecord::Tester), QStringLiteral("typed, not saved"));

    // Don't Save: the work is given up and the file opens; a second experiment file is named as not opened.
    m_services.saveChoices.enqueue(SaveChoice::DontSave);
    started.window.Session().OpenFiles({first, second});
    EXPECT_EQ(started.Record().Text(ExperimentRecord::ProductCode), QStringLiteral("FIRST"));
    // The single message is the notice about the second experiment; the first file's load shows up
    // only as a status.
    ASSERT_EQ(m_services.messages.size(), 1);
    EXPECT_EQ(m_services.statuses, QStringList{kLoaded});
    EXPECT_TRUE(m_services.messages.at(0).contains(QDir::toNativeSeparators(second)));
}

// --- drops ---

class DropTest : public DesktopShellTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(DropTest, DroppedExperimentOpensWhereverItLands)
{
    const QString file = WriteExperiment(QStringLiteral("dropped.ezz"), QStringLiteral("DROPPED"));
    SessionWindow started(m_dir, m_services);
    // A text field takes a drop that carries text for itself, unless the window steps in first.
    const bool onField = GetParam();
    // The target is either the Tester text field or the window itself.
    QWidget* target = onField ? static_cast<QWidget*>(started.window.Editor()->FieldEdit(ExperimentRecord::Tester))
                              : static_cast<QWidget*>(&started.window);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    // Setting text too gives the field a drop it would otherwise accept for itself.
    data.setText(file);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());

    // The open can finish after the drop event returns, so the test waits for a status.
    ASSERT_TRUE(WaitFor([&] { return !m_services.statuses.isEmpty(); }));
    EXPECT_TRUE(m_services.messages.isEmpty());
    EXPECT_EQ(m_services.statuses, QStringList{kLoaded});
    EXPECT_EQ(started.Record().Text(ExperimentRecord::ProductCode), QStringLiteral("DROPPED"));
}

INSTANTIATE_TEST_SUITE_P(Targets, DropTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "onField" : "onWindow"); });

TEST_F(DesktopShellTest, OtherFilesAreNotTakenByTheWindow)
{
    QFile other(PathIn(QStringLiteral("notes.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    SessionWindow started(m_dir, m_services);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(other.fileName())});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Starting from not accepted means a true result could only come from the window.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(&started.window, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

// --- recent experiments ---

TEST_F(DesktopShellTest, SavedAndOpenedFilesAreOfferedOnTheOpenDataPanel)
{
    const QString opened = WriteExperiment(QStringLiteral("opened.ezz"), QStringLiteral("OPENED"));
    const QString gone = WriteExperiment(QStringLiteral("gone.ezz"), QStringLiteral("GONE"));
    SessionWindow started(m_dir, m_services);
    ASSERT_TRUE(started.window.RecentButton()->isVisibleTo(&started.window));

    // Opening gone and then opened, then saving to saved.ezz, leaves saved.ezz most recent.
    started.window.Session().OpenFiles({gone});
    started.window.Session().OpenFiles({opened});
    m_services.saveAnswers.enqueue(PathIn(QStringLiteral("saved.ezz")));
    started.Record().SetText(ExperimentRecord::Tester, QStringLiteral("someone"));
    ASSERT_EQ(started.window.SaveData(), MainWindow::SaveOutcome::Saved);
    // With gone deleted, filling the menu prunes it and adds a disabled note after a separator.
    ASSERT_TRUE(QFile::remove(gone));
    // Clears earlier messages so the checks after triggering only see the reopen.
    m_services.TakeMessages();

    started.window.FillRecentMenu();
    QStringList texts;
    QList<QAction*> actions = started.window.RecentMenu()->actions();
    for (QAction* action : actions)
        texts.append(action->text());
    ASSERT_EQ(texts.size(), 4) << texts.join(" | ").toStdString();
    EXPECT_EQ(texts.at(0), QStringLiteral("&1  saved.ezz"));
    EXPECT_EQ(texts.at(1), QStringLiteral("&2  opened.ezz"));
    EXPECT_TRUE(actions.at(2)->isSeparator());
    EXPECT_EQ(texts.at(3), QStringLiteral("Removed missing files: gone.ezz"));
    EXPECT_FALSE(actions.at(3)->isEnabled());

    // Triggering the second entry reopens opened.ezz and moves it to the front of the recent list.
    actions.at(1)->trigger();
    EXPECT_TRUE(m_services.messages.isEmpty());
    EXPECT_EQ(m_services.statuses.constLast(), kLoaded);
    EXPECT_EQ(started.Record().Text(ExperimentRecord::ProductCode), QStringLiteral("OPENED"));
    EXPECT_EQ(started.session.Recent().Files().first(), opened);
}

TEST_F(DesktopShellTest, ARecentFileThatVanishedIsDroppedWithAMessage)
{
    const QString file = WriteExperiment(QStringLiteral("vanishing.ezz"), QStringLiteral("V"));
    SessionWindow started(m_dir, m_services, {file});
    m_services.TakeMessages();
    ASSERT_TRUE(QFile::remove(file));

    // Opening a recent file that no longer exists gives one message and removes it from the list.
    started.window.Session().OpenRecent(file);
    ASSERT_EQ(m_services.messages.size(), 1);
    EXPECT_TRUE(m_services.messages.first().contains(QStringLiteral("no longer exists")));
    EXPECT_TRUE(started.session.Recent().Files().isEmpty());
}

// --- recovery copy ---

TEST_F(DesktopShellTest, ClosingWithNoThrowsTheCopyAway)
{
    SessionWindow started(m_dir, m_services);
    // A keeper exists because a recovery slot was free.
    ASSERT_NE(started.window.Session().RecoveryKeeper(), nullptr);
    started.Record().SetText(ExperimentRecord::ProductCode, QStringLiteral("P"));
    // WriteNow writes the copy at once instead of waiting for the timer.
    ASSERT_TRUE(started.window.Session().RecoveryKeeper()->WriteNow());
    const RecoveryFile copy = started.window.Session().RecoveryKeeper()->File();
    ASSERT_TRUE(copy.Exists());

    // Don't Save answers the closing question; the window closes and the copy is deleted.
    m_services.saveChoices.enqueue(SaveChoice::DontSave);
    EXPECT_TRUE(started.window.close());
    EXPECT_FALSE(copy.Exists());
}

TEST_F(DesktopShellTest, NoPlaceForACopyIsToldAtStart)
{
    // Every slot held by another running program.
    std::vector<std::unique_ptr<RecoverySlot>> others;
    // Claims all kMaxSlots slots in the same recovery folder; the vector keeps them held while the
    // window starts.
    for (int i = 0; i < RecoverySlot::kMaxSlots; ++i)
        others.push_back(RecoverySlot::Claim(LocationsIn(m_dir).recoveryFolder));
    SessionWindow started(m_dir, m_services);
    // With no slot there is no saver, and the user is told once.
    EXPECT_EQ(started.window.Session().RecoveryKeeper(), nullptr);
    ASSERT_EQ(m_services.messages.size(), 1);
    EXPECT_TRUE(m_services.messages.first().contains(QStringLiteral("no recovery copy")))
        << m_services.messages.first().toStdString();
}

TEST_F(DesktopShellTest, AFailingCopyIsToldOnceUntilItWorksAgain)
{
    SessionWindow started(m_dir, m_services);
    AutoSaver* saver = started.window.Session().RecoveryKeeper();
    ASSERT_NE(saver, nullptr);
    // A folder where the copy belongs: every write of it fails.
    const QString copy = saver->File().FileName();
    ASSERT_TRUE(QDir().mkpath(copy));
    // Three rounds of ten well changes, 50 ms apart; values differ per round, e.g. round 1, well 3
    // writes "0.203" at (3, 0), so each round is a new change.
    for (int round = 0; round < 3; ++round) {
        for (int well = 0; well < 10; ++well)
            started.Record().SetAbsorbance(well % 8, well / 8, QStringLiteral("0.%1").arg(round * 100 + well + 100));
        QTest::qWait(50);
    }
    // Repeated failures reach the user as a single message naming the path.
    ASSERT_EQ(m_services.messages.size(), 1) << m_services.messages.join(" | ").toStdString();
    EXPECT_TRUE(m_services.messages.first().contains(QDir::toNativeSeparators(copy)))
        << m_services.messages.first().toStdString();

    // One successful write, then a new failure, must produce a second message.
    ASSERT_TRUE(QDir(copy).removeRecursively());
    EXPECT_TRUE(saver->WriteNow());
    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(QDir().mkpath(copy));
    EXPECT_FALSE(saver->WriteNow());
    EXPECT_EQ(m_services.messages.size(), 2) << "a new failure after a success is told again";
}

TEST_F(DesktopShellTest, TheReaderKeepsItsModelAndPortBetweenUses)
{
    {
        SessionWindow first(m_dir, m_services);
        first.window.ReadFromReader();
        ReaderWindow* reader = first.window.Reader();
        ASSERT_NE(reader, nullptr);
        reader->SetReaderModelIndex(2);
        ASSERT_TRUE(reader->SetPortName(QStringLiteral("/dev/ttyUSB3")));
        reader->reject();
        // Runs pending deferred deletions so the closed reader window is gone before the next one
        // is asked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The reading closed the window; the next one opens as the bench left it.
        first.window.ReadFromReader();
        ASSERT_NE(first.window.Reader(), nullptr);
        EXPECT_EQ(first.window.Reader()->ReaderModelIndex(), 2);
        EXPECT_EQ(first.window.Reader()->PortName(), QStringLiteral("/dev/ttyUSB3"));
    }
    // The next run too; an experiment file's own selections still win.
    SessionWindow next(m_dir, m_services);
    next.window.ReadFromReader();
    EXPECT_EQ(next.window.Reader()->ReaderModelIndex(), 2);
    next.window.Reader()->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ScriptedServices quiet;
    ExperimentRecord own(quiet);
    const QString file = PathIn(QStringLiteral("own-reader.ezz"));
    // The file stores model 4 and an empty port name.
    own.SetReader(ReaderChoice{4, -1, QString(), false});
    ASSERT_TRUE(SaveToFile(own, file, quiet));
    m_services.TakeMessages();
    ASSERT_TRUE(next.window.Session().OpenFile(file));
    next.window.ReadFromReader();
    ASSERT_NE(next.window.Reader(), nullptr);
    EXPECT_EQ(next.window.Reader()->ReaderModelIndex(), 4);
    // The file's model replaces the remembered one, but its empty port leaves the remembered port
    // in place.
    EXPECT_EQ(next.window.Reader()->PortName(), QStringLiteral("/dev/ttyUSB3")) << "the file names no port";
    next.window.Reader()->reject();
}

} // namespace
