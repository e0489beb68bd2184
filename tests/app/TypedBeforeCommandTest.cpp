// Keys that start a command while a cell is still being typed in: the command works on what was typed, or does not
// run when the cell refuses it.
#include "app/MainWindow.h"
#include "base/Clock.h"
#include "experiment/AbsorbanceGridView.h"
#include "experiment/ExperimentEditor.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/SampleTableView.h"
#include "files/ExperimentFile.h"
#include "lang/Language.h"
#include "records/RecordKeeper.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The two cells the tests type into: the first absorbance of the grid and the remark of the first
// sample row; CellText reads either one from a record.
enum class Cell { AbsorbanceA1, RemarkOfS1 };
// How a case must end: Calculated compares what the calculator saw, Saved compares the reread
// file, and Refused checks that the record, the file and the calculator were all left untouched.
enum class Then { Calculated, Saved, Refused };

struct TypedCase
{
    const char* name;
    Cell cell;
    const char* typed;
    const char* stored; // the typed text as the record keeps it
    QKeySequence keys;
    Then then;
};

class TypedCellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // English lets the refusal message be matched by its English words, and the clock held at
        // one moment keeps what is saved independent of when the test runs.
        SetEnglish(true);
        Clock::SetFixed(QDateTime(QDate(2026, 3, 9), QTime(10, 20)));
        ASSERT_TRUE(dir.isValid());
        window = std::make_unique<MainWindow>(services);
        RecordLocation records;
        records.path = dir.filePath(QStringLiteral("records.sqlite"));
        window->Session().Keeper().SetLocation(records);
        // The real calculation is replaced: the lambda notes the A1 text of the record it is given
        // and returns an empty result, so a test can tell which value a command calculated with.
        window->Session().SetCalculator([this](const ExperimentRecord& record, UiServices&) {
            calculatedWith = CellText(record, Cell::AbsorbanceA1);
            return CalculationResult();
        });
        window->show();
        // The test waits until the window is active, so typed keys and shortcuts go to it; it
        // fails here otherwise.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        // Members are destroyed in reverse order, so dir would go before window; resetting the
        // window here closes it while its records file still exists.
        window.reset();
        Clock::SetFixed(QDateTime());
    }

    ExperimentRecord& Record() const { return window->Session().Record(); }

    static QString CellText(const ExperimentRecord& record, Cell cell)
    {
        return cell == Cell::AbsorbanceA1 ? record.Absorbance(0, 0) : record.SampleTable().value(0).remark;
    }

    // Types into the cell as a user does: the first key opens its editor, the rest go to the editor.
    QWidget* TypeIntoCell(Cell cell, const QString& text)
    {
        QAbstractItemView* view = cell == Cell::AbsorbanceA1
                                      ? static_cast<QAbstractItemView*>(window->Editor()->AbsorbanceGrid())
                                      : window->Editor()->SampleTable();
        const int column = cell == Cell::AbsorbanceA1 ? 0 : ExperimentRecord::RemarkColumn;
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, column));
        QTest::keyClick(view, text.front().toLatin1());
        // The first key, '0' for "0.3", opens the cell's editor, which takes focus; the rest of
        // the text goes to that editor, and it is returned so a test can check that it is still
        // open.
        QWidget* editor = QApplication::focusWidget();
        QTest::keyClicks(editor, text.mid(1));
        return editor;
    }

    ScriptedServices services;
    std::unique_ptr<MainWindow> window;
    QTemporaryDir dir;
    // Stays null until the calculator runs, which is how Refused tells that nothing was
    // calculated.
    QString calculatedWith;
};

class TypedBeforeCommand : public TypedCellTest, public ::testing::WithParamInterface<TypedCase>
{
};

TEST_P(TypedBeforeCommand, KeyWorksOnWhatWasTypedOrDoesNotRun)
{
    const TypedCase& c = GetParam();
    const QString file = dir.filePath(QStringLiteral("own.ezz"));
    // Saving first gives the record its own file, so Ctrl+S later writes there without asking, and
    // the reread below shows what the key stored.
    ASSERT_TRUE(window->Session().SaveTo(file));
    // Messages from this save are taken, so in a Refused case the last message comes from the key.
    services.TakeMessages();
    calculatedWith = QString(); // the save's own recording calculated
    const QString before = CellText(Record(), c.cell);

    QWidget* editor = TypeIntoCell(c.cell, QString::fromUtf8(c.typed));
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr) << "the cell's editor is open";
    // The keys go to the open editor rather than the view, so the command has to commit the
    // editor's text before it runs.
    QTest::keySequence(editor, c.keys);

    ExperimentRecord reread(services);
    ASSERT_TRUE(LoadFromIni(reread, file, services));
    switch (c.then) {
    case Then::Calculated:
        // Typed "0.3" reaches the calculator in the form the record keeps it, "0.3000".
        EXPECT_EQ(calculatedWith, QString::fromUtf8(c.stored));
        break;
    case Then::Saved:
        EXPECT_EQ(CellText(reread, c.cell), QString::fromUtf8(c.stored));
        EXPECT_FALSE(Record().IsModified());
        break;
    case Then::Refused:
        EXPECT_TRUE(calculatedWith.isNull()) << "nothing calculated";
        EXPECT_EQ(CellText(Record(), c.cell), before);
        EXPECT_EQ(CellText(reread, c.cell), before);
        ASSERT_FALSE(services.messages.isEmpty());
        EXPECT_TRUE(services.messages.constLast().contains(QStringLiteral("was not accepted")))
            << services.messages.constLast().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), editor) << "the editor stays open for correcting";
        break;
    }
}

// "1.2.3" and "0..5" are not numbers, so the cell refuses them and neither the save nor the
// calculation runs; their stored text goes unused.
INSTANTIATE_TEST_SUITE_P(Keys, TypedBeforeCommand,
                         ::testing::Values(TypedCase{"F9CalculatesTheTypedAbsorbance", Cell::AbsorbanceA1, "0.3",
                                                     "0.3000", QKeySequence(Qt::Key_F9), Then::Calculated},
                                           TypedCase{"CtrlRCalculatesTheTypedAbsorbance", Cell::AbsorbanceA1, "0.3",
                                                     "0.3000", QKeySequence(Qt::CTRL | Qt::Key_R), Then::Calculated},
                                           TypedCase{"CtrlSSavesTheTypedAbsorbance", Cell::AbsorbanceA1, "0.3",
                                                     "0.3000", QKeySequence(Qt::CTRL | Qt::Key_S), Then::Saved},
                                           TypedCase{"CtrlSSavesTheTypedRemark", Cell::RemarkOfS1, "TUBE-9", "TUBE-9",
                                                     QKeySequence(Qt::CTRL | Qt::Key_S), Then::Saved},
                                           TypedCase{"RefusedAbsorbanceStopsTheSave", Cell::AbsorbanceA1, "1.2.3", "",
                                                     QKeySequence(Qt::CTRL | Qt::Key_S), Then::Refused},
                                           TypedCase{"RefusedAbsorbanceStopsTheCalculation", Cell::AbsorbanceA1, "0..5",
                                                     "", QKeySequence(Qt::Key_F9), Then::Refused}),
                         [](const auto& info) { return std::string(info.param.name); });

// Closing the window (Alt+F4) while a cell is typed in: the question comes, and Save keeps what was typed in the
// experiment's own file.
class ClosingWhileTyping : public TypedCellTest, public ::testing::WithParamInterface<Cell>
{
};

TEST_P(ClosingWhileTyping, CommitsTheCellThenSavesIntoItsOwnFile)
{
    const QString file = dir.filePath(QStringLiteral("closing.ezz"));
    ASSERT_TRUE(window->Session().SaveTo(file));
    TypeIntoCell(GetParam(), QStringLiteral("0.25"));
    // The queued Save is the answer the save question gets when closing asks it.
    services.saveChoices.enqueue(SaveChoice::Save);

    // The window must accept closing once the save is done.
    EXPECT_TRUE(window->close());

    EXPECT_EQ(services.questions.size(), 1);
    EXPECT_TRUE(services.dialogs.isEmpty()) << "saved into its own file, no dialog";
    ExperimentRecord reread(services);
    ASSERT_TRUE(LoadFromIni(reread, file, services));
    // The same "0.25" is stored as "0.2500" in the absorbance cell and kept as typed in the
    // remark.
    EXPECT_EQ(CellText(reread, GetParam()),
              GetParam() == Cell::AbsorbanceA1 ? QStringLiteral("0.2500") : QStringLiteral("0.25"));
}

INSTANTIATE_TEST_SUITE_P(Cells, ClosingWhileTyping, ::testing::Values(Cell::AbsorbanceA1, Cell::RemarkOfS1));

} // namespace
