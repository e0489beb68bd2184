// Importing absorbances through the editor: the grid's menu, the tool button's action with its shortcut, and a
// file dropped on the grid, all the way to the written record.
#include "PlateFixtures.h"

#include "app/MainWindow.h"
#include "experiment/AbsorbanceGridView.h"
#include "experiment/ExperimentEditor.h"
#include "lang/Language.h"
#include "support/ScriptedServices.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PlateImportWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The English texts are compared below. TearDown sets English again because ToggleLanguage
        // changes the language.
        SetEnglish(true);
        ASSERT_TRUE(dir.isValid());
        window = std::make_unique<MainWindow>(services);
        // Each modal dialog is recorded by its title and accepted at once, so no test waits on a
        // preview.
        window->showModal = [this](QDialog& dialog) {
            previews << dialog.windowTitle();
            dialog.accept();
        };
        window->show();
        // Focus and key events need a window that is actually shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_NE(window->Editor(), nullptr);
        plateFile = dir.filePath(QStringLiteral("reader export.csv"));
        QFile file(plateFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A semicolon-separated file with decimal commas, from which the import must read every
        // well.
        file.write(
            FixturePlateText({FixtureLayout::LabelledMatrix, CellDelimiter::Semicolon, DecimalMark::Comma}).toUtf8());
    }

    void TearDown() override
    {
        // The window is destroyed before the fixture's services, which it was built with.
        window.reset();
        SetEnglish(true);
    }

    ExperimentRecord& Record() { return window->Editor()->Record(); }
    AbsorbanceGridView* Grid() { return window->Editor()->AbsorbanceGrid(); }

    // Sends a drag carrying the given data over the grid and then drops it; true when the grid took the drag.
    bool DragAndDrop(QMimeData& mime)
    {
        // The events go to the viewport, the widget that receives drags in a scroll view.
        QWidget* target = Grid()->viewport();
        const QPoint centre = target->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A refused enter means that no drop follows, as in a real drag.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    void ExpectImported()
    {
        EXPECT_EQ(Record().Absorbance(0, 0), QStringLiteral("0.1010"));
        EXPECT_EQ(Record().Absorbance(7, 11), QStringLiteral("0.8120"));
        EXPECT_TRUE(Record().IsModified());
        // Exactly one preview is expected, titled with the file name.
        EXPECT_EQ(previews, QStringList{QStringLiteral("Import Absorbances – reader export.csv")});
        EXPECT_TRUE(services.messages.isEmpty()) << services.messages.join(u'|').toStdString();
    }

    QTemporaryDir dir;
    ScriptedServices services;
    std::unique_ptr<MainWindow> window;
    QStringList previews;
    QString plateFile;
};

TEST_F(PlateImportWindowTest, DroppedFileIsPreviewedAndWritten)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(plateFile)});
    EXPECT_TRUE(DragAndDrop(mime));
    ExpectImported();
}

TEST_F(PlateImportWindowTest, DragsWithoutOneLocalFileAreRefused)
{
    QMimeData text;
    text.setText(QStringLiteral("0.5\t0.6"));
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(plateFile), QUrl::fromLocalFile(plateFile)});
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/plate.csv"))});
    // Plain text, two files and a non-local URL must each be refused at the enter or at the drop.
    for (QMimeData* mime : {&text, &two, &remote})
        EXPECT_FALSE(DragAndDrop(*mime));
    EXPECT_TRUE(previews.isEmpty());
    EXPECT_FALSE(Record().IsModified());
}

TEST_F(PlateImportWindowTest, MenuItemAsksForTheFile)
{
    services.openAnswers.enqueue(plateFile);
    Grid()->ImportFileAction()->trigger();
    ASSERT_EQ(services.dialogs.size(), 1);
    EXPECT_EQ(services.dialogs.first().title, QStringLiteral("Import Absorbances"));
    ExpectImported();
}

TEST_F(PlateImportWindowTest, ShortcutWorksFromAnyFieldOfTheEditor)
{
    services.openAnswers.enqueue(plateFile);
    QLineEdit* field = window->Editor()->FieldEdit(ExperimentRecord::KitName);
    window->activateWindow();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    ExpectImported();
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(PlateImportWindowTest, ToolButtonAndMenuFollowTheLanguage)
{
    QAction* action = Grid()->ImportFileAction();
    EXPECT_EQ(window->Editor()->AbsorbanceImportButton()->defaultAction(), action);
    EXPECT_TRUE(Grid()->PopupMenu()->actions().contains(action));
    EXPECT_EQ(action->text(), QStringLiteral("Import absorbances from file…"));
    // After the toggle, the same action carries the Chinese text, so menu and button follow
    // without being rebuilt.
    window->ToggleLanguage();
    EXPECT_EQ(action->text(), QStringLiteral("从文件导入吸光度…"));
    EXPECT_TRUE(window->Editor()->AbsorbanceImportButton()->toolTip().contains(QStringLiteral("XLSX")));
}

} // namespace
