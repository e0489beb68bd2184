// The experiment editor window driven as a user drives it: keys, mouse, menus, the two template commands, closing.
#include "app/AppStartup.h"
#include "app/EditorBinding.h"
#include "base/AppFolders.h"
#include "experiment/AbsorbanceGridView.h"
#include "experiment/CalculateButton.h"
#include "experiment/CountText.h"
#include "experiment/CurveSettingsPanel.h"
#include "experiment/ExperimentEditor.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/LayoutGridView.h"
#include "experiment/SampleTableModel.h"
#include "experiment/SampleTableView.h"
#include "lang/Language.h"
#include "records/RecordKeeper.h"
#include "session/ExperimentSession.h"
#include "support/MethodIndexes.h"
#include "support/ScriptedServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The refusal message the editor reports when the counts would need more wells than the plate
// holds. wellLimitFromTheWindowsEdits builds its expected message list from this text repeated
// once per refusal, so any change to the English wording must be made here too.
const QString kLimit = QStringLiteral("Exceeds 96 wells, invalid input!");

// Turns zero-based grid coordinates into a plate well name: the row becomes a letter counted from
// 'A' and the column a number counted from 1. For example, (2, 4) gives 'A' + 2 = "C" and 4 + 1 =
// 5, so "C5".
QString WellName(int row, int col)
{
    return QChar(u'A' + row) + QString::number(col + 1);
}

} // namespace

// Each slot gets a fresh services object, session and editor from init(), and cleanup() removes
// them. No editor state carries over between slots. Only the scratch records database in
// recordsDir lives for the whole run.
class EditorWindowTest : public QObject
{
    Q_OBJECT

private:
    // Owned by the test: created in init() and deleted in cleanup() after the session. Tests queue
    // answers on it (saveAnswers, openAnswers, saveChoices, clipboard) before acting, then read
    // back what the editor reported (messages, statuses, dialogs, questions).
    ScriptedServices* services = nullptr;
    // Holds the experiment record the editor shows. It is reset only after the editor has been
    // deleted, because the editor was built on session->Record().
    std::unique_ptr<ExperimentSession> session;
    // A QPointer, so it reads null once the widget is destroyed. Closing can delete the editor, so
    // cleanup() and closingAsksAboutUnsavedData test it before use instead of keeping a raw
    // pointer.
    QPointer<ExperimentEditor> editor;
    // A single temporary directory for the whole test object. Every session made by MakeEditor
    // points its keeper at the same records.sqlite, so calculations from earlier slots stay in it.
    QTemporaryDir recordsDir;

    // An editor on a session of its own, as the main window makes it; its calculations are recorded in a scratch
    // database.
    void MakeEditor()
    {
        // The new session is built before the old one is released: make_unique runs first and the
        // assignment then destroys any previous session. This matters in
        // templateSaveAndImportRoundTrip, which calls MakeEditor a second time.
        session = std::make_unique<ExperimentSession>(*services);
        RecordLocation records;
        records.path = recordsDir.filePath(QStringLiteral("records.sqlite"));
        // The records location is set before the editor exists and before any calculation runs, so
        // a calculation never records anywhere other than the scratch directory.
        session->Keeper().SetLocation(records);
        // The editor has no parent, so it is a top-level window the test must show, activate and
        // delete itself.
        editor = new ExperimentEditor(session->Record(), *services);
        // Connects this editor to this session. calculateCompletesAndSignals relies on it: a click
        // on the calculate control reaches the session, which then emits calculated and fills
        // Result().
        BindEditorToSession(*editor, *session);
    }

    // The editor's record, that is the session's record. All checks read state from here rather
    // than from the widgets, so they show what the binding actually stored.
    ExperimentRecord& Record() { return editor->Record(); }
    // Overloaded on the field kind: text fields and count fields are separate enums, and each maps
    // to its own line edit.
    QLineEdit* Edit(ExperimentRecord::Field field) { return editor->FieldEdit(field); }
    QLineEdit* Edit(ExperimentRecord::CountField field) { return editor->FieldEdit(field); }

    // The inverse of WellName. The first character gives the row and the rest gives the column, so
    // "H12" yields row 7 and column 11. The returned point is in viewport coordinates, which is
    // why mouse events go to grid->viewport().
    QPoint CellCenter(PlateGridView* grid, const QString& well)
    {
        const int row = well.at(0).unicode() - 'A';
        const int col = well.mid(1).toInt() - 1;
        return grid->visualRect(grid->model()->index(row, col)).center();
    }

    // Replays a drag as three events in order: a press at `from`, a move to `to` that reports
    // `button` as held in the buttons mask, and a release at `to`. The layout grid numbers on the
    // release, so all three are needed for plateGridNumbersOnMouseRelease.
    void Drag(PlateGridView* grid, const QString& from, const QString& to, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget* viewport = grid->viewport();
        QTest::mousePress(viewport, button, Qt::NoModifier, CellCenter(grid, from));
        QMouseEvent move(QEvent::MouseMove, CellCenter(grid, to), viewport->mapToGlobal(CellCenter(grid, to)),
                         Qt::NoButton, button, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, button, Qt::NoModifier, CellCenter(grid, to));
    }

    // Layout of every assigned well in plate order, "A1:P B1:P ...".
    QString Layout()
    {
        // The column loop is the outer one, so wells are listed down each column: A1, B1 … H1,
        // then A2. Wells whose code is "-" are unassigned and left out, so a plate with nothing
        // numbered gives an empty string.
        QStringList wells;
        for (int col = 0; col < ExperimentRecord::kCols; ++col)
            for (int row = 0; row < ExperimentRecord::kRows; ++row)
                if (Record().LayoutCode(row, col) != QLatin1String("-"))
                    wells << WellName(row, col) + QLatin1Char(':') + Record().LayoutCode(row, col);
        return wells.join(QLatin1Char(' '));
    }

    // Written as top-left well ":" bottom-right well. A single-cell selection at the first well
    // reads "A1:A1", and the whole plate reads "A1:H12".
    QString SelectionText(PlateGridView* grid)
    {
        const WellRange range = grid->Selection();
        return WellName(range.top, range.left) + QLatin1Char(':') + WellName(range.bottom, range.right);
    }

    // Types the keys into the widget that has the focus once the first key went to `widget`; characters beyond
    // ASCII (an input method's "。") arrive as key events carrying that text.
    static void Type(QWidget* widget, const QString& keys)
    {
        // The target is looked up again for every character. The first key can open a cell editor
        // that takes the focus (the absorbance grid does), and the following keys must go to that
        // editor. A '\b' in the text is ASCII, so QTest sends it as Backspace; the data rows use
        // it to delete a field's default "1".
        for (const QChar ch : keys) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : widget;
            if (ch.unicode() < 128)
                QTest::keyClick(target, ch.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    static void TypeInto(QWidget* widget, const QString& keys)
    {
        // Only focuses when `keys` is empty, as in the wellLimit rows whose count is "". The keys
        // are appended to whatever the field already holds, which is why rows that replace a
        // default start with "\b".
        widget->setFocus();
        Type(widget, keys);
    }

private Q_SLOTS:
    // Application setup runs once for all slots, before the first init().
    void initTestCase() { PrepareApplication(); }

    // English is selected before the editor is built, so every caption and message compared in
    // English is created in English. The final check guarantees each slot starts from an
    // unmodified record, which the IsModified checks depend on.
    void init()
    {
        SetEnglish(true);
        services = new ScriptedServices;
        MakeEditor();
        Record().ResetToNew();
        // The same size as the "design" row of gridCellsFollowTheWindowSize. Making the window
        // active lets QTest key events and window shortcuts reach the focused widget.
        editor->resize(1540, 707);
        editor->show();
        QApplication::setActiveWindow(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QVERIFY(!Record().IsModified());
    }

    // The editor may already be gone after a slot that closed it, hence the null check. The order
    // is editor, then session, then services, because both of the first two were built on
    // *services. Switching back to English undoes any SwitchLanguage(false) a slot left behind.
    void cleanup()
    {
        if (editor) {
            Record().MarkSaved();
            delete editor;
        }
        session.reset();
        delete services;
        SetEnglish(true);
    }

    // --- binding ---

    void editsGoThroughTheRecordAndCodeValuesShowInTheControls()
    {
        // Typing into a field must land in the record and set the modified flag; the widget's own
        // text alone proves nothing.
        TypeInto(Edit(ExperimentRecord::ProductCode), QStringLiteral("PX-7"));
        QCOMPARE(Record().Text(ExperimentRecord::ProductCode), QStringLiteral("PX-7"));
        QVERIFY(Record().IsModified());

        // Counts countChanged from here on, so only the signals caused by the EnterCount call
        // below are seen.
        QSignalSpy texts(&Record(), &ExperimentRecord::countChanged);
        EnterCount(Record(), ExperimentRecord::SampleCount, QStringLiteral("3"));
        QCOMPARE(Edit(ExperimentRecord::SampleCount)->text(), QStringLiteral("3"));
        QCOMPARE(texts.count(), 1); // shown, not set back into the record again
        // The sample table's row count follows the sample count: "3" gives three rows.
        QCOMPARE(editor->SampleTable()->model()->rowCount(), 3);

        // The user's pick in the list applies the preset; the controls show what it set.
        editor->MethodList()->setCurrentIndex(2);
        Q_EMIT editor->MethodList()->activated(2);
        QCOMPARE(Edit(ExperimentRecord::Reference1)->text(), QStringLiteral("N<=0.2"));
        QCOMPARE(Edit(ExperimentRecord::ThresholdFormula)->text(), QStringLiteral("C.O=2.1*N"));
        QVERIFY(editor->AdditionalSwitch()->isChecked());
        QVERIFY(Edit(ExperimentRecord::AdditionalCondition)->isVisible());
        QCOMPARE(Edit(ExperimentRecord::AdditionalCondition)->text(), QStringLiteral("if N<0.1 then N=0.1"));

        // Unchecking the switch clears three things: the flag in the record, the visibility of the
        // condition edit, and the condition text stored in the record.
        QTest::mouseClick(editor->AdditionalSwitch(), Qt::LeftButton);
        QVERIFY(!Record().AdditionalConditionSwitch());
        QVERIFY(!Edit(ExperimentRecord::AdditionalCondition)->isVisible());
        QCOMPARE(Record().Text(ExperimentRecord::AdditionalCondition), QString());

        // A method chosen from code (loading, templates) shows without its preset.
        Record().SetText(ExperimentRecord::Reference1, QStringLiteral("mine"));
        Record().SetMethod(JudgmentMethod::FromIndex(0));
        QCOMPARE(editor->MethodList()->currentText(), QStringLiteral("S/P"));
        QCOMPARE(Edit(ExperimentRecord::Reference1)->text(), QStringLiteral("mine"));

        // Only the date part is taken from the picker. For example, a TestDate of some day at
        // 14:05 becomes 2025-11-30 at 14:05, so the expected value is rebuilt from the old time.
        const QDate date(2025, 11, 30);
        const QTime time = Record().TestDate().time();
        editor->DatePicker()->setDate(date);
        QCOMPARE(Record().TestDate(), QDateTime(date, time));
        QVERIFY(services->messages.isEmpty());
    }

    // Each row gives the keys typed and the text the field must end with. The ideographic full
    // stop goes through the non-ASCII path of Type. "19\b2" proves Backspace still edits: "19"
    // loses the 9, and the 2 follows.
    void countFieldsTakeDigitsOnly_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addRow("digits") << "12"
                                << "12";
        QTest::addRow("letters and signs dropped") << "a1-b.2 +"
                                                   << "12";
        QTest::addRow("ideographic full stop dropped") << QStringLiteral("1。2") << "12";
        QTest::addRow("backspace works") << "19\b2"
                                         << "12";
    }

    void countFieldsTakeDigitsOnly()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        // Both counts are emptied before each field is typed into. The keys then build the whole
        // value instead of being appended to an old one, and neither field starts from a value
        // left by the other pass.
        for (ExperimentRecord::CountField field : {ExperimentRecord::SampleCount, ExperimentRecord::SampleRepeats}) {
            EnterCount(Record(), ExperimentRecord::SampleCount, QString());
            EnterCount(Record(), ExperimentRecord::SampleRepeats, QString());
            TypeInto(Edit(field), keys);
            QCOMPARE(Edit(field)->text(), shown);
        }
    }

    void countFieldsDropClipboardShortcuts()
    {
        // The field itself pastes from the system clipboard; the key filter must stop it.
        QApplication::clipboard()->setText(QStringLiteral("7"));
        QLineEdit* count = Edit(ExperimentRecord::SampleCount);
        count->setFocus();
        QTest::keyClicks(count, QStringLiteral("4"));
        // With "4" selected, Ctrl+X would empty the field and Ctrl+V would put in the clipboard's
        // "7". An unchanged "4" shows that both shortcuts were dropped.
        count->selectAll();
        QTest::keyClick(count, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(count, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(count->text(), QStringLiteral("4"));
    }

    // The plate limit at work: with controls 2 + 2 + 0 = 4 wells and one replicate, 92 samples use
    // 92 + 4 = 96 wells and fit, while 93 need 97 and are refused. Ten samples take 10 × 9 + 4 =
    // 94 wells with 9 replicates, but 10 × 99 + 4 with 99. A refused count leaves its field and
    // the record empty. The "\b" deletes the default "1".
    void wellLimitFromTheWindowsEdits_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<ExperimentRecord::CountField>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("messages");
        // Controls 2/2/0 after the reset, sample repeats 1.
        QTest::addRow("92 samples fill the plate") << "" << ExperimentRecord::SampleCount << "92"
                                                   << "92" << 92 << 0;
        QTest::addRow("93 samples are refused") << "" << ExperimentRecord::SampleCount << "93"
                                                << "" << 1 << 1;
        QTest::addRow("9 replicates fit") << "10" << ExperimentRecord::SampleRepeats << "\b9"
                                          << "9" << 10 << 0;
        QTest::addRow("99 replicates are refused") << "10" << ExperimentRecord::SampleRepeats << "\b99"
                                                   << "" << 10 << 1;
        QTest::addRow("too many positive wells") << "" << ExperimentRecord::PositiveCtrlRepeats << "\b97"
                                                 << "" << 6 << 1;
    }

    // The first TypeInto only focuses when `count` is empty. QStringList(messages, kLimit) holds
    // kLimit `messages` times, so a row expecting one refusal requires exactly one message.
    void wellLimitFromTheWindowsEdits()
    {
        QFETCH(QString, count);
        QFETCH(ExperimentRecord::CountField, field);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(int, rows);
        QFETCH(int, messages);
        TypeInto(Edit(ExperimentRecord::SampleCount), count);
        TypeInto(Edit(field), keys);
        QCOMPARE(Edit(field)->text(), shown);
        QCOMPARE(CountText(Record().Count(field)), shown);
        QCOMPARE(editor->SampleTable()->model()->rowCount(), rows);
        QCOMPARE(services->messages, QStringList(messages, kLimit));
    }

    void sampleTableKeyRules()
    {
        TypeInto(Edit(ExperimentRecord::SampleCount), QStringLiteral("2"));
        // Marking the record saved here means any later modified flag can only come from the keys
        // typed below.
        Record().MarkSaved();
        SampleTableView* table = editor->SampleTable();
        table->setFocus();

        // A sample ID is the program's: typing into it changes nothing and says where the animal's ID goes.
        QSignalSpy status(editor.data(), &ExperimentEditor::statusMessage);
        table->setCurrentIndex(table->model()->index(0, ExperimentRecord::SampleIdColumn));
        // Both keys are refused, and each one emits its own status message: two keys give two
        // messages. The note names the Remarks column, and the cell's tooltip carries the same
        // text.
        Type(table, QStringLiteral("X9"));
        QCOMPARE(Record().SampleTable()[0].id, QStringLiteral("S1"));
        QVERIFY(!Record().IsModified());
        QCOMPARE(status.count(), 2);
        QVERIFY(status.first().first().toString().contains(QStringLiteral("Remarks")));
        QCOMPARE(table->model()->index(0, ExperimentRecord::SampleIdColumn).data(Qt::ToolTipRole).toString(),
                 status.first().first().toString());
        QCOMPARE(editor->SampleTable()->SelectedColumn(), int(ExperimentRecord::SampleIdColumn));

        table->setCurrentIndex(table->model()->index(1, ExperimentRecord::RemarkColumn));
        // The record stores the remark with its ASCII comma replaced by a full-width one, "a，b 1".
        // The space and the other characters stay as typed.
        Type(table, QStringLiteral("a,b 1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents(); // the cell editor commits on a queued call
        QCOMPARE(Record().SampleTable()[1].remark, QStringLiteral("a，b 1"));

        table->setCurrentIndex(table->model()->index(1, ExperimentRecord::RepeatsColumn));
        // The letter is dropped in the replicates cell, so "3x4" is stored as 34. Return then
        // moves the selection one row down, from row 1 to row 2, and keeps the replicates column.
        Type(table, QStringLiteral("3x4"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents(); // the cell editor commits on a queued call
        QCOMPARE(CountText(Record().SampleTable()[1].repeats), QStringLiteral("34"));
        QCOMPARE(editor->SampleTable()->SelectedRow(), 2);
        QCOMPARE(editor->SampleTable()->SelectedColumn(), int(ExperimentRecord::RepeatsColumn));
    }

    // Ctrl+V in the sample table pastes a spreadsheet's block from the current cell across the shown columns, all
    // or nothing; a dilution reads as typed in the cell ("1:10") and as the worklist import reads it.
    void sampleTablePastesBlocksAllOrNothing_data()
    {
        QTest::addColumn<int>("startColumn");
        QTest::addColumn<QString>("clipboard");
        // Each row holds remark|replicates|dilution, joined with ';'. In `untouched`, the first
        // row is the one the test body seeds with "old", 2 and "10", and the two other rows keep
        // their defaults.
        QTest::addColumn<QString>("table"); // remark|replicates|dilution per row, after the paste
        QTest::addColumn<QString>("message");
        const QString untouched = QStringLiteral("old|2|10;|1|;|1|");
        // Pasted from the remark column, the block covers the remark, replicates and dilution
        // columns. The comma in "PIG,1" is stored full-width, as when typed. The empty middle cell
        // empties row 2's replicates, and row 3 lies outside the block.
        QTest::newRow("remarks, replicates, ratios")
            << int(ExperimentRecord::RemarkColumn) << QStringLiteral("PIG,1\t3\t1:10\r\nPIG-2\t\t1/20\r\n")
            << QStringLiteral("PIG，1|3|1:10;PIG-2||1/20;|1|") << QString();
        QTest::newRow("one column of dilutions")
            << int(ExperimentRecord::DilutionColumn) << QStringLiteral("40\n1:5\n2.5\n")
            << QStringLiteral("old|2|40;|1|1:5;|1|2.5") << QString();
        // The block size is checked before anything is written. Four rows cannot fit below the
        // first row of a 3-row table, and from the replicates column only 2 of the 3 shown columns
        // remain for a 3-wide block.
        QTest::newRow("past the last row")
            << int(ExperimentRecord::RemarkColumn) << QStringLiteral("a\nb\nc\nd\n") << untouched
            << QStringLiteral("The pasted block is 4 × 1 cells (rows × columns); from "
                              "the selected cell the sample table holds 3 × 3. Nothing "
                              "was pasted.");
        QTest::newRow("past the last column")
            << int(ExperimentRecord::RepeatsColumn) << QStringLiteral("2\t10\t7\n") << untouched
            << QStringLiteral("The pasted block is 1 × 3 cells (rows × columns); "
                              "from the selected cell the sample table holds 3 × 2. "
                              "Nothing was pasted.");
        // The first row is valid, but the "1:0" in the second row refuses the whole block, so even
        // the valid row leaves the table as it was.
        QTest::newRow("a dilution that is no factor")
            << int(ExperimentRecord::RemarkColumn) << QStringLiteral("a\t2\t1:10\nb\t2\t1:0\n") << untouched
            << QStringLiteral("Dilution must be a number above 0 or 1:N: "
                              "\"1:0\"");
        QTest::newRow("replicates that are no count")
            << int(ExperimentRecord::RepeatsColumn) << QStringLiteral("two\n") << untouched
            << QStringLiteral("Replicates must be a whole number above 0: \"two\"");
        QTest::newRow("into the sample IDs") << int(ExperimentRecord::SampleIdColumn) << QStringLiteral("X\n")
                                             << untouched << SampleTableModel::SampleIdNote();
    }

    void sampleTablePastesBlocksAllOrNothing()
    {
        QFETCH(int, startColumn);
        // The standard-curve method makes the dilution column visible. Without it the table shows
        // one column fewer, and the sizes in the refusal messages would differ.
        Q_EMIT editor->MethodList()->activated(kStandardCurveIndex);
        TypeInto(Edit(ExperimentRecord::SampleCount), QStringLiteral("3"));
        Record().SetSampleCell(0, ExperimentRecord::RemarkColumn, QStringLiteral("old"));
        Record().SetSampleReplicates(0, 2);
        Record().SetSampleCell(0, ExperimentRecord::DilutionColumn, QStringLiteral("10"));
        Record().MarkSaved();
        SampleTableView* table = editor->SampleTable();
        table->setFocus();
        table->setCurrentIndex(table->model()->index(0, startColumn));
        QFETCH(QString, clipboard);
        // The paste reads the clipboard through the services object, so the text is placed there
        // and not on the system clipboard.
        services->clipboard = clipboard;
        QTest::keySequence(table, QKeySequence::Paste);

        QStringList rows;
        for (const SampleRow& row : Record().SampleTable())
            rows << QStringList{row.remark, CountText(row.repeats), row.dilution.text}.join(u'|');
        QTEST(rows.join(u';'), "table");
        QFETCH(QString, message);
        QCOMPARE(services->TakeMessages(), message.isEmpty() ? QStringList() : QStringList{message});
        // All or nothing: the record is modified exactly when no refusal message was shown.
        QCOMPARE(Record().IsModified(), message.isEmpty());
    }

    void dilutionCellTakesARatio()
    {
        Q_EMIT editor->MethodList()->activated(kStandardCurveIndex);
        TypeInto(Edit(ExperimentRecord::SampleCount), QStringLiteral("2"));
        SampleTableView* table = editor->SampleTable();
        table->setFocus();
        table->setCurrentIndex(table->model()->index(0, ExperimentRecord::DilutionColumn));
        // Return commits the cell and moves down one row, so the second ratio goes into row 1.
        // Both "1:10" and "1/20" are read as dilution factors, 10 and 20, and the typed text is
        // kept beside the value.
        Type(table, QStringLiteral("1:10"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Type(table, QStringLiteral("1/20"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents(); // the cell editor commits on a queued call
        QVERIFY(services->TakeMessages().isEmpty());
        QCOMPARE(Record().SampleTable()[0].dilution.value, std::optional<double>(10));
        QCOMPARE(Record().SampleTable()[1].dilution.value, std::optional<double>(20));
        QCOMPARE(Record().SampleTable()[1].dilution.text, QStringLiteral("1/20"));
    }

    void scannerFillsRemarksRowAfterRow()
    {
        // A barcode scanner types an ID and Return: each lands in its own row.
        TypeInto(Edit(ExperimentRecord::SampleCount), QStringLiteral("3"));
        SampleTableView* table = editor->SampleTable();
        table->setFocus();
        table->setCurrentIndex(table->model()->index(0, ExperimentRecord::RemarkColumn));
        for (const QString& id : {QStringLiteral("PIG-001"), QStringLiteral("PIG-002"), QStringLiteral("PIG-003")}) {
            Type(table, id);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(Record().SampleTable()[0].remark, QStringLiteral("PIG-001"));
        QCOMPARE(Record().SampleTable()[1].remark, QStringLiteral("PIG-002"));
        QCOMPARE(Record().SampleTable()[2].remark, QStringLiteral("PIG-003"));
        // Return on the last row commits and stays there.
        QCOMPARE(table->currentIndex().row(), 2);
        QCOMPARE(QApplication::focusWidget(), table);

        // A scan too many is refused with a note; the last sample keeps its ID.
        QSignalSpy status(editor.data(), &ExperimentEditor::statusMessage);
        // The table already shows its last sample. This Return is refused and emits a status note
        // naming the sample count; it does not overwrite row 2.
        Type(table, QStringLiteral("PIG-004"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(Record().SampleTable()[2].remark, QStringLiteral("PIG-003"));
        QVERIFY(!status.isEmpty());
        QVERIFY(status.constLast().constFirst().toString().contains(QStringLiteral("3 samples")));
        // Moving to the cell on purpose edits it again.
        QTest::keyClick(table, Qt::Key_Up);
        QTest::keyClick(table, Qt::Key_Down);
        Type(table, QStringLiteral("PIG-009"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(Record().SampleTable()[2].remark, QStringLiteral("PIG-009"));
    }

    // --- keyboard ---

    void tabVisitsEveryFieldColumnByColumn()
    {
        QStringList names;
        for (QWidget* widget : editor->TabChain())
            names << widget->objectName();
        // The whole focus order is compared as one list; on a mismatch, QVERIFY2 prints the actual
        // names.
        const QStringList expected = {"productCodeEdit",
                                      "importTemplateButton",
                                      "kitNameEdit",
                                      "kitBrandEdit",
                                      "kitLotEdit",
                                      "methodList",
                                      "thresholdFormulaEdit",
                                      "negativeCriterionEdit",
                                      "positiveCriterionEdit",
                                      "reference1Edit",
                                      "reference2Edit",
                                      "additionalConditionSwitch",
                                      "titerSlopeEdit",
                                      "titerInterceptEdit",
                                      "titerGroupsEdit",
                                      "testDatePicker",
                                      "testMethodEdit",
                                      "testerEdit",
                                      "reviewerEdit",
                                      "positiveRepeatsEdit",
                                      "negativeRepeatsEdit",
                                      "blankRepeatsEdit",
                                      "sampleCountEdit",
                                      "sampleRepeatsEdit",
                                      "sampleTable",
                                      "layoutGrid",
                                      "importAbsorbancesButton",
                                      "absorbanceGrid",
                                      "calculateButton",
                                      "signButton"};
        QVERIFY2(names == expected, qPrintable(names.join(u' ')));

        // Tab leaves the digit-only fields, and reaches the calculate button, which Space and Return press.
        Edit(ExperimentRecord::SampleCount)->setFocus();
        // Real Tab key presses, not just the list above: the digit-only edits must let Tab
        // through. From the absorbance grid, Tab reaches the calculate control.
        QTest::keyClick(Edit(ExperimentRecord::SampleCount), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Edit(ExperimentRecord::SampleRepeats));
        QTest::keyClick(Edit(ExperimentRecord::SampleRepeats), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), editor->SampleTable());
        editor->AbsorbanceGrid()->setFocus();
        QTest::keyClick(editor->AbsorbanceGrid(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), editor->CalculateControl());
        QSignalSpy calculate(editor.data(), &ExperimentEditor::calculateRequested);
        // Space and Return each emit calculateRequested once, so two keys give a count of 2.
        QTest::keyClick(editor->CalculateControl(), Qt::Key_Space);
        QTest::keyClick(editor->CalculateControl(), Qt::Key_Return);
        QCOMPARE(calculate.count(), 2);
    }

    // --- plate layout grid ---

    void plateGridNumbersOnMouseRelease_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("layout");
        // With 2 replicates, 3 samples and controls 2 P, 2 N, 0 B, the codes are P P N N S1 S1 S2
        // S2 S3 S3, given down each column. The full plate uses only the first ten wells. A
        // two-row range fills two wells per column. The upward drag covers A1:B3, six wells, so S2
        // and S3 are left out.
        QTest::addRow("full plate") << "A1"
                                    << "H12"
                                    << "A1:P B1:P C1:N D1:N E1:S1 F1:S1 G1:S2 H1:S2 A2:S3 B2:S3";
        QTest::addRow("two rows") << "A1"
                                  << "B12"
                                  << "A1:P B1:P A2:N B2:N A3:S1 B3:S1 A4:S2 B4:S2 A5:S3 B5:S3";
        QTest::addRow("dragged upwards") << "B3"
                                         << "A1"
                                         << "A1:P B1:P A2:N B2:N A3:S1 B3:S1";
    }

    void plateGridNumbersOnMouseRelease()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, layout);
        // "\b2" replaces the default single replicate with 2, giving the ten codes the data rows
        // expect. The record is marked saved afterwards, so only the drag can make it modified.
        TypeInto(Edit(ExperimentRecord::SampleRepeats), QStringLiteral("\b2"));
        TypeInto(Edit(ExperimentRecord::SampleCount), QStringLiteral("3"));
        Record().MarkSaved();

        Drag(editor->LayoutGrid(), from, to);

        QCOMPARE(Layout(), layout);
        QVERIFY(Record().IsModified());
        // The absorbance grid mirrors the selection made in the layout grid.
        QCOMPARE(SelectionText(editor->AbsorbanceGrid()), SelectionText(editor->LayoutGrid()));
    }

    void plateGridClicksAndRightButton()
    {
        TypeInto(Edit(ExperimentRecord::SampleRepeats), QStringLiteral("\b2"));
        TypeInto(Edit(ExperimentRecord::SampleCount), QStringLiteral("3"));
        LayoutGridView* grid = editor->LayoutGrid();
        Drag(grid, QStringLiteral("A1"), QStringLiteral("H12"));
        const QString complete = Layout();

        // A click on a single well that already has a code takes the code back, so A1 becomes "-".
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(grid, QStringLiteral("A1")));
        QCOMPARE(Record().LayoutCode(0, 0), QStringLiteral("-"));
        // The right button keeps the selection (A1) and numbers it like the left one.
        QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier, CellCenter(grid, QStringLiteral("E5")));
        QCOMPARE(SelectionText(grid), QStringLiteral("A1:A1"));
        QCOMPARE(Layout(), complete);
    }

    // The layout without a mouse: arrows move, Shift+arrows stretch, Space or Return numbers, Delete clears.
    void plateGridNumbersFromTheKeyboard()
    {
        TypeInto(Edit(ExperimentRecord::SampleRepeats), QStringLiteral("\b2"));
        TypeInto(Edit(ExperimentRecord::SampleCount), QStringLiteral("3"));
        LayoutGridView* grid = editor->LayoutGrid();
        grid->setFocus();
        // The selection starts at A1. Each Shift+Down stretches it one row, so seven presses reach
        // H1.
        grid->SetSelection(WellRange{0, 0, 0, 0});
        Record().MarkSaved();
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(SelectionText(grid), QStringLiteral("A1:H1"));
        QCOMPARE(SelectionText(editor->AbsorbanceGrid()), QStringLiteral("A1:H1"));
        QCOMPARE(Layout(), QString());
        // Space numbers the eight selected wells in order: P, P, N, N, S1, S1, S2, S2.
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(Layout(), QStringLiteral("A1:P B1:P C1:N D1:N E1:S1 F1:S1 G1:S2 H1:S2"));
        QVERIFY(Record().IsModified());

        // Right moves the current cell from H1 to H2. Shift+Left then stretches the selection back
        // over H1, giving H1:H2. Delete clears only H1, because H2 had no code.
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(SelectionText(grid), QStringLiteral("H1:H2"));
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(Layout(), QStringLiteral("A1:P B1:P C1:N D1:N E1:S1 F1:S1 G1:S2"));
        // Return numbers H1:H2 with the codes still missing, S2 and then S3, and the focus stays
        // on the grid.
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(Layout(), QStringLiteral("A1:P B1:P C1:N D1:N E1:S1 F1:S1 G1:S2 H1:S2 H2:S3"));
        QCOMPARE(QApplication::focusWidget(), grid);
    }

    void absorbanceSelectionIsMirroredWithoutNumbering()
    {
        // A drag on the absorbance grid only selects. The layout grid mirrors the range, and no
        // well gets a code.
        Drag(editor->AbsorbanceGrid(), QStringLiteral("B2"), QStringLiteral("C4"));
        QCOMPARE(SelectionText(editor->LayoutGrid()), QStringLiteral("B2:C4"));
        QCOMPARE(Layout(), QString());
    }

    void plateCellsDrawEmptyTextInSilver_data()
    {
        QTest::addColumn<bool>("absorbance");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dark");
        // "-" in the layout grid and "0.0000" in the absorbance grid count as empty and must be
        // drawn light. Any other text, including an unknown code, is drawn dark.
        QTest::addRow("unassigned well") << false << "-" << false;
        QTest::addRow("loaded unknown code") << false << "X" << true;
        QTest::addRow("sample") << false << "S12" << true;
        QTest::addRow("zero absorbance") << true << "0.0000" << false;
        QTest::addRow("measured absorbance") << true << "0.0010" << true;
    }

    void plateCellsDrawEmptyTextInSilver()
    {
        QFETCH(bool, absorbance);
        QFETCH(QString, text);
        QFETCH(bool, dark);
        PlateGridView* grid = absorbance ? static_cast<PlateGridView*>(editor->AbsorbanceGrid())
                                         : static_cast<PlateGridView*>(editor->LayoutGrid());
        if (absorbance)
            Record().SetAbsorbance(2, 2, text);
        else
            Record().SetLayoutCode(2, 2, text);
        // Moves the selection to H12, far from C3, so the measured cell is drawn without any
        // selection colour.
        grid->SetSelection({11, 7, 11, 7});
        const QRect cell = grid->visualRect(grid->model()->index(2, 2));
        const QImage image = grid->viewport()->grab(cell).toImage();
        // The darkest grey level in the cell is the text's. Dark text must go below 100, and the
        // light text must stay between 150 and 230, so it is neither black nor lost in the white
        // background.
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        if (dark)
            QVERIFY2(darkest < 100, qPrintable(QString::number(darkest)));
        else
            QVERIFY2(darkest >= 150 && darkest < 230, qPrintable(QString::number(darkest)));
    }

    // Only the grid with the focus shows the selection in the highlight colour; the other one mirrors it lightly.
    void selectionIsHighlightedOnlyInTheFocusedGrid()
    {
        // Takes a pixel near B2's top-left corner from the viewport's rendering of that cell,
        // where the selection colour shows.
        const auto cornerOfB2 = [this](PlateGridView* grid) {
            const QRect cell = grid->visualRect(grid->model()->index(1, 1));
            return grid->viewport()->grab(cell).toImage().pixelColor(2, 2);
        };
        for (const bool typingInAbsorbances : {true, false}) {
            PlateGridView* focused = typingInAbsorbances ? static_cast<PlateGridView*>(editor->AbsorbanceGrid())
                                                         : static_cast<PlateGridView*>(editor->LayoutGrid());
            PlateGridView* other = typingInAbsorbances ? static_cast<PlateGridView*>(editor->LayoutGrid())
                                                       : static_cast<PlateGridView*>(editor->AbsorbanceGrid());
            focused->setFocus();
            focused->SetSelection({1, 1, 1, 1});
            other->SetSelection({1, 1, 1, 1});
            const QColor highlight = focused->palette().color(QPalette::Highlight);
            QCOMPARE(cornerOfB2(focused), highlight);
            const QColor mirrored = cornerOfB2(other);
            // The mirrored selection must be visible but lighter than the focused grid's
            // highlight. The check uses grey levels, so it holds whatever the palette's hue.
            QVERIFY2(mirrored != highlight && qGray(mirrored.rgb()) > qGray(highlight.rgb()),
                     qPrintable(mirrored.name()));
        }
    }

    void doubleClickNumbersTwice()
    {
        // With no negative controls, the first code the grid gives is P.
        EnterCount(Record(), ExperimentRecord::NegativeCtrlRepeats, QStringLiteral("0"));
        LayoutGridView* grid = editor->LayoutGrid();
        const QPoint a1 = CellCenter(grid, QStringLiteral("A1"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, a1);
        QCOMPARE(Record().LayoutCode(0, 0), QStringLiteral("P"));
        // A double click numbers on both releases: taken back, then given back.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, a1);
        QCOMPARE(Record().LayoutCode(0, 0), QStringLiteral("P"));
    }

    // --- absorbance grid ---

    void absorbanceTypingEnterWalkAndNormalisation()
    {
        AbsorbanceGridView* grid = editor->AbsorbanceGrid();
        grid->setFocus();
        // Clicking selects C5, which is row 2 and column 4. A digit typed on the grid opens the
        // cell editor, which then takes the focus.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellCenter(grid, QStringLiteral("C5")));
        Type(grid, QStringLiteral("0"));
        QWidget* cellEditor = QApplication::focusWidget();
        QVERIFY(cellEditor != grid);
        // Letters and the late minus are dropped, and the ideographic full stop is read as a
        // decimal point, so "0", "。", "5" gives 0.5, stored with four decimals. Return then moves
        // the selection one row down, from C5 to D5.
        Type(cellEditor, QStringLiteral("a。5-x"));
        QTest::keyClick(cellEditor, Qt::Key_Return);
        QCOMPARE(Record().Absorbance(2, 4), QStringLiteral("0.5000"));
        QCOMPARE(SelectionText(grid), QStringLiteral("D5:D5"));
        QCOMPARE(SelectionText(editor->LayoutGrid()), QStringLiteral("D5:D5"));
        QVERIFY(Record().IsModified());

        // Letters never reach a cell, nor open one.
        Type(grid, QStringLiteral("ab"));
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(Record().Absorbance(3, 4), QStringLiteral("0.0000"));

        // Escape in an open cell gives the cell its value back; Enter keeps what was typed.
        Record().SetAbsorbance(3, 4, QStringLiteral("0.2500"));
        Type(grid, QStringLiteral("1.5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(Record().Absorbance(3, 4), QStringLiteral("0.2500"));
        Type(grid, QStringLiteral("1.5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(Record().Absorbance(3, 4), QStringLiteral("1.5000"));
        QCOMPARE(SelectionText(grid), QStringLiteral("E5:E5"));

        // From the last well, H12, Return wraps around to A1.
        grid->SetSelection({11, 7, 11, 7});
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(SelectionText(grid), QStringLiteral("A1:A1"));
    }

    void typedAbsorbancesReadAsPasted_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("status");
        // A decimal comma, ASCII or full-width, reads as a point. A minus counts only as the first
        // character. A value outside -0.5 to 10 is stored, but with a hint. Text that is not a
        // number is refused, and the well keeps its value.
        QTest::addRow("decimal comma") << "0,512"
                                       << "0.5120" << QString();
        QTest::addRow("comma of a Chinese input method") << QStringLiteral("1，2") << "1.2000" << QString();
        QTest::addRow("minus sign first") << "-0.05"
                                          << "-0.0500" << QString();
        QTest::addRow("minus sign later dropped") << "0.-5"
                                                  << "0.5000" << QString();
        QTest::addRow("not a number keeps the value")
            << "1.2.3"
            << "0.7000" << QStringLiteral("\"1.2.3\" is not a number; A1 keeps 0.7000.");
        QTest::addRow("implausible value kept, with a hint")
            << "12"
            << "12.0000"
            << QStringLiteral("A1 12.0000: Outside a reader's range (-0.5 to 10): please check the value.");
    }

    void typedAbsorbancesReadAsPasted()
    {
        QFETCH(QString, keys);
        QFETCH(QString, value);
        QFETCH(QString, status);
        Record().SetAbsorbance(0, 0, QStringLiteral("0.7000"));
        AbsorbanceGridView* grid = editor->AbsorbanceGrid();
        grid->setFocus();
        grid->SetSelection({0, 0, 0, 0});
        QSignalSpy shown(editor.data(), &ExperimentEditor::statusMessage);
        Type(grid, keys);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(Record().Absorbance(0, 0), value);
        QCOMPARE(shown.isEmpty() ? QString() : shown.last().at(0).toString(), status);
        // A refused value stays in its open cell to be corrected; an accepted one moves on.
        const bool refused = value == QStringLiteral("0.7000");
        QCOMPARE(QApplication::focusWidget() != grid, refused);
        QCOMPARE(SelectionText(grid), refused ? QStringLiteral("A1:A1") : QStringLiteral("B1:B1"));
    }

    void selectAllWorksInEveryEdit()
    {
        // Typing over a selected count replaces it instead of adding digits to it ("129").
        EnterCount(Record(), ExperimentRecord::SampleCount, QStringLiteral("12"));
        Record().SetSampleCell(11, ExperimentRecord::RemarkColumn, QStringLiteral("calf 12"));
        QLineEdit* count = Edit(ExperimentRecord::SampleCount);
        count->setFocus();
        QTest::keyClick(count, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(count->selectedText(), QStringLiteral("12"));
        QTest::keyClicks(count, QStringLiteral("20"));
        QCOMPARE(CountText(Record().Count(ExperimentRecord::SampleCount)), QStringLiteral("20"));
        // The "2" on the way removed rows 3 to 12 for a moment; they are back.
        QCOMPARE(editor->SampleTable()->model()->rowCount(), 20);
        QCOMPARE(Record().SampleTable().at(11).remark, QStringLiteral("calf 12"));
        // Each edit is given text, deselected, and then Ctrl+A must select it all again, count
        // fields and text fields alike.
        for (QLineEdit* edit : {Edit(ExperimentRecord::ProductCode), Edit(ExperimentRecord::SampleRepeats),
                                Edit(ExperimentRecord::Reference1), Edit(ExperimentRecord::BlankRepeats)}) {
            edit->setFocus();
            edit->setText(QStringLiteral("abc"));
            edit->deselect();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QCOMPARE(edit->selectedText(), QStringLiteral("abc"));
        }
        // An open absorbance cell, and the grid itself (every well).
        AbsorbanceGridView* grid = editor->AbsorbanceGrid();
        grid->setFocus();
        grid->SetSelection({0, 0, 0, 0});
        Type(grid, QStringLiteral("0.25"));
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(cell);
        QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(cell->selectedText(), QStringLiteral("0.25"));
        QTest::keyClick(cell, Qt::Key_Return);
        // Ctrl+A on the grid itself selects every well, A1:H12.
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(SelectionText(grid), QStringLiteral("A1:H12"));
        // A replicates cell of the sample table, which takes digits only.
        SampleTableView* table = editor->SampleTable();
        table->setFocus();
        table->setCurrentIndex(table->model()->index(0, ExperimentRecord::RepeatsColumn));
        Type(table, QStringLiteral("3"));
        auto* repeats = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(repeats);
        QTest::keyClick(repeats, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(repeats->selectedText(), QStringLiteral("3"));
    }

    void absorbanceClipboardKeysAndMenu_data()
    {
        QTest::addColumn<bool>("useMenu");
        QTest::addRow("keys") << false;
        QTest::addRow("menu") << true;
    }

    void absorbanceClipboardKeysAndMenu()
    {
        QFETCH(bool, useMenu);
        AbsorbanceGridView* grid = editor->AbsorbanceGrid();
        grid->setFocus();
        // A 2 × 2 block with CRLF row ends. The "abc" cell is stored as 0.0000 and produces no
        // message, and the selection grows to cover the pasted block, A1:B2.
        services->clipboard = QStringLiteral("0.512\t-0.002\r\n1.2\tabc\r\n");
        grid->SetSelection({0, 0, 0, 0});
        if (useMenu)
            grid->PasteAction()->trigger();
        else
            QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Record().Absorbance(0, 0), QStringLiteral("0.5120"));
        QCOMPARE(Record().Absorbance(0, 1), QStringLiteral("-0.0020"));
        QCOMPARE(Record().Absorbance(1, 0), QStringLiteral("1.2000"));
        QCOMPARE(Record().Absorbance(1, 1), QStringLiteral("0.0000"));
        QCOMPARE(SelectionText(grid), QStringLiteral("A1:B2"));
        QVERIFY(Record().IsModified());

        services->clipboard.clear();
        if (useMenu)
            grid->CopyAction()->trigger();
        else
            QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        // Copy writes the selection back as text, with four decimals, tabs between columns and
        // CRLF after each row.
        QCOMPARE(services->clipboard, QStringLiteral("0.5120\t-0.0020\r\n1.2000\t0.0000\r\n"));

        Record().MarkSaved();
        // The selection covers A1:B1, the first column of the first two rows. Clearing it zeroes
        // both wells and leaves A2's -0.0020 alone.
        grid->SetSelection({0, 0, 0, 1});
        if (useMenu)
            grid->ClearAction()->trigger();
        else
            QTest::keyClick(grid, Qt::Key_Backspace);
        QCOMPARE(Record().Absorbance(0, 0), QStringLiteral("0.0000"));
        QCOMPARE(Record().Absorbance(1, 0), QStringLiteral("0.0000"));
        QCOMPARE(Record().Absorbance(0, 1), QStringLiteral("-0.0020"));
        QVERIFY(Record().IsModified());
        QVERIFY(services->messages.isEmpty());
    }

    void plateHintNamesTheOrderOfNumbering()
    {
        // One well of each kind. Dragging A1:D1 then shows the order in which the grid gives
        // codes: blank first, then positive, negative and sample.
        EnterCount(Record(), ExperimentRecord::BlankRepeats, QStringLiteral("1"));
        EnterCount(Record(), ExperimentRecord::PositiveCtrlRepeats, QStringLiteral("1"));
        EnterCount(Record(), ExperimentRecord::NegativeCtrlRepeats, QStringLiteral("1"));
        EnterCount(Record(), ExperimentRecord::SampleCount, QStringLiteral("1"));
        Drag(editor->LayoutGrid(), QStringLiteral("A1"), QStringLiteral("D1"));
        QStringList given;
        for (int row = 0; row < 4; ++row)
            given << Record().LayoutCode(row, 0);
        QCOMPARE(given, (QStringList{"B", "P", "N", "S1"}));
        // The hint lists the codes in the order the grid gave them.
        const QString hint = editor->LayoutGrid()->statusTip();
        qsizetype at = -1;
        for (const QString& code : given) {
            // Each code must appear in the hint after the previous one. The \b word boundaries
            // keep "S1" from matching inside a longer code and "P" from matching inside a word.
            const qsizetype next = hint.indexOf(QRegularExpression(QStringLiteral("\\b%1\\b").arg(code)), at + 1);
            QVERIFY2(next > at, qPrintable(code + QStringLiteral(" in ") + hint));
            at = next;
        }
    }

    void importButtonLooksLikeAButton()
    {
        // Its frame is drawn at rest, not only under the mouse: the edge differs from the group's background.
        QToolButton* button = editor->ImportButton();
        const QImage image = button->grab().toImage();
        const QColor background = button->parentWidget()->palette().color(QPalette::Window);
        int edge = 0;
        // Scans the bottom edge and skips two pixels at each end. More than half of the edge
        // pixels must differ from the parent's window colour, which shows a frame is drawn at
        // rest.
        for (int x = 2; x < image.width() - 2; ++x)
            edge += QColor(image.pixel(x, image.height() - 1)) != background ? 1 : 0;
        QVERIFY2(edge > image.width() / 2, qPrintable(QString::number(edge)));
    }

    void readerMenuItemAsksForTheReader()
    {
        QSignalSpy spy(editor.data(), &ExperimentEditor::readerRequested);
        // Triggering the menu action must emit readerRequested exactly once.
        editor->AbsorbanceGrid()->ReaderAction()->trigger();
        QCOMPARE(spy.count(), 1);
    }

    void gridCellsFollowTheWindowSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("smallest") << QSize(1000, 560);
        QTest::newRow("1366 screen") << QSize(1340, 600);
        QTest::newRow("design") << QSize(1540, 707);
        QTest::newRow("1920 screen") << QSize(1900, 900);
    }

    void gridCellsFollowTheWindowSize()
    {
        QFETCH(QSize, size);
        editor->resize(size);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        for (PlateGridView* grid : {static_cast<PlateGridView*>(editor->LayoutGrid()),
                                    static_cast<PlateGridView*>(editor->AbsorbanceGrid())}) {
            // The twelve columns share one cell width. The space the header and the twelve cells
            // leave unused must be under 12 pixels, that is less than one pixel per column lost to
            // rounding down. The row height test keeps the rows filling the grid's height.
            const int inner = grid->width() - 14;
            const int cell = grid->CellWidth();
            QCOMPARE(grid->columnWidth(0), cell);
            QCOMPARE(grid->columnWidth(11), cell);
            QCOMPARE(grid->verticalHeader()->width(), grid->HeaderWidth());
            // The row letters take less than a well; the wells share what they leave.
            QVERIFY(grid->HeaderWidth() <= cell);
            QVERIFY(inner - (grid->HeaderWidth() + 12 * cell) < 12);
            QCOMPARE(grid->rowHeight(7), (grid->height() - 10) / 9);
        }
        QVERIFY(qAbs(editor->LayoutGrid()->height() - editor->AbsorbanceGrid()->height()) <= 1);
        // Every value a well holds shows whole: the font shrinks rather than a value being cut.
        AbsorbanceGridView* grid = editor->AbsorbanceGrid();
        // The widest values a well can hold must fit the cell. The check uses the cell font, which
        // may be smaller than the grid's own font but never larger.
        for (const QString& value : {QStringLiteral("10.0000"), QStringLiteral("-0.5000"), QStringLiteral("12.0000")})
            QVERIFY2(QFontMetrics(grid->CellFont()).horizontalAdvance(value) <= grid->CellWidth() - 6,
                     qPrintable(value));
        QVERIFY(grid->CellFont().pointSizeF() <= grid->font().pointSizeF());
    }

    // --- templates ---

    void templateProposedName_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("proposed");
        // The proposed file name joins the product code and the kit name with "-". Without a kit
        // name it falls back to "Template", an empty product code leaves a leading "-", and '/'
        // and ':' become '_'.
        QTest::addRow("code and name") << "PX-7"
                                       << "PRRSV Ab"
                                       << "PX-7-PRRSV Ab";
        QTest::addRow("no kit name") << "PX-7"
                                     << ""
                                     << "Template";
        QTest::addRow("no product code") << ""
                                         << "PRRSV"
                                         << "-PRRSV";
        QTest::addRow("characters a file name cannot hold") << "A/B"
                                                            << "x:y"
                                                            << "A_B-x_y";
    }

    void templateProposedName()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, proposed);
        Record().SetText(ExperimentRecord::ProductCode, code);
        Record().SetText(ExperimentRecord::KitName, name);
        // An empty answer makes the save dialog come back cancelled, so only the request is
        // checked and nothing is written.
        services->saveAnswers << QString();
        Edit(ExperimentRecord::KitLotNo)->setFocus();
        // Ctrl+Shift+V is the save-template shortcut of the window. Pressed in the lot field, it
        // must open the dialog and insert no text.
        QTest::keyClick(Edit(ExperimentRecord::KitLotNo), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(services->dialogs.size(), 1);
        const FileDialogRequest& request = services->dialogs.first();
        QCOMPARE(request.fileName, proposed);
        QCOMPARE(request.title, QStringLiteral("Save Project Config Template"));
        QCOMPARE(request.filter, QStringLiteral("Project Config Files (*.etm)"));
        QCOMPARE(request.defaultExt, QStringLiteral("etm"));
        QCOMPARE(request.initialDir, ImportFolder());
        QVERIFY(services->messages.isEmpty());
        QCOMPARE(Edit(ExperimentRecord::KitLotNo)->text(), QString()); // the key went to the window, not the field
    }

    void templateSaveAndImportRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kit.etm"));
        TypeInto(Edit(ExperimentRecord::ProductCode), QStringLiteral("PX-7"));
        TypeInto(Edit(ExperimentRecord::KitName), QStringLiteral("PRRSV Ab"));
        editor->MethodList()->setCurrentIndex(2);
        Q_EMIT editor->MethodList()->activated(2);
        TypeInto(Edit(ExperimentRecord::KitLotNo), QStringLiteral("L1"));

        // The shortcut works with the focus in the absorbance grid too.
        services->saveAnswers << path;
        editor->AbsorbanceGrid()->setFocus();
        QTest::keyClick(editor->AbsorbanceGrid(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(services->TakeMessages().isEmpty());
        QCOMPARE(services->statuses.constLast(), QStringLiteral("Template saved successfully"));
        QVERIFY(QFile::exists(path));

        // A second editor with other settings imports it.
        delete editor;
        MakeEditor();
        Record().ResetToNew();
        editor->show();
        // These settings differ from the template: 3 positive replicates and lot L2. After the
        // import, both must be unchanged.
        EnterCount(Record(), ExperimentRecord::PositiveCtrlRepeats, QStringLiteral("3"));
        Record().SetText(ExperimentRecord::KitLotNo, QStringLiteral("L2"));
        Record().MarkSaved();

        services->openAnswers << path;
        // The import restores the product code, kit name, method, formula and switch. It does not
        // apply the method's preset, and it keeps the lot and the control counts.
        QTest::mouseClick(editor->ImportButton(), Qt::LeftButton);
        QCOMPARE(services->TakeMessages(), QStringList{QStringLiteral("Imported successfully")});
        const FileDialogRequest& request = services->dialogs.last();
        QCOMPARE(request.title, QStringLiteral("Import Project Config File"));
        QCOMPARE(request.filter, QStringLiteral("Project Config Files (*.etm);;All Files (*.*)"));
        QCOMPARE(request.defaultExt, QStringLiteral("etm"));

        QCOMPARE(Edit(ExperimentRecord::ProductCode)->text(), QStringLiteral("PX-7"));
        QCOMPARE(Edit(ExperimentRecord::KitName)->text(), QStringLiteral("PRRSV Ab"));
        QCOMPARE(Edit(ExperimentRecord::ThresholdFormula)->text(), QStringLiteral("C.O=2.1*N"));
        QCOMPARE(editor->MethodList()->currentText(), QStringLiteral("C.O."));
        QVERIFY(editor->AdditionalSwitch()->isChecked());
        QVERIFY(Edit(ExperimentRecord::AdditionalCondition)->isVisible());
        QCOMPARE(Edit(ExperimentRecord::PositiveCtrlRepeats)->text(), QStringLiteral("3")); // no preset on import
        QCOMPARE(Edit(ExperimentRecord::KitLotNo)->text(), QStringLiteral("L2"));
        QVERIFY(Record().IsModified());

        // Cancelling the dialog changes nothing.
        Record().MarkSaved();
        // An empty answer cancels the open dialog, which must leave the record unmodified and
        // produce no message.
        services->openAnswers << QString();
        QTest::mouseClick(editor->ImportButton(), Qt::LeftButton);
        QVERIFY(services->messages.isEmpty());
        QVERIFY(!Record().IsModified());
    }

    // --- closing ---

    void closingAsksAboutUnsavedData_data()
    {
        QTest::addColumn<bool>("changed");
        // The SaveChoice is carried as an int in the data and turned back with SaveChoice(answer)
        // before it is queued.
        QTest::addColumn<int>("answer"); // a SaveChoice
        QTest::addColumn<bool>("saveSucceeds");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("saves");
        QTest::addColumn<bool>("closes");
        // Only a changed record asks. Don't Save closes without saving, Cancel keeps the window,
        // and Save closes only when the save command reports success.
        QTest::addRow("nothing changed") << false << 0 << false << 0 << 0 << true;
        QTest::addRow("changed, Don't Save") << true << int(SaveChoice::DontSave) << false << 1 << 0 << true;
        QTest::addRow("changed, Cancel") << true << int(SaveChoice::Cancel) << false << 1 << 0 << false;
        QTest::addRow("changed, Save, saved") << true << int(SaveChoice::Save) << true << 1 << 1 << true;
        QTest::addRow("changed, Save, not saved") << true << int(SaveChoice::Save) << false << 1 << 1 << false;
    }

    void closingAsksAboutUnsavedData()
    {
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(bool, saveSucceeds);
        QFETCH(int, questions);
        QFETCH(int, saves);
        QFETCH(bool, closes);
        if (changed)
            TypeInto(Edit(ExperimentRecord::Tester), QStringLiteral("Li"));
        services->saveChoices << SaveChoice(answer);
        int saveCalls = 0;
        // The lambda captures the counter and the flag by reference, so the checks below see how
        // often the save command ran and what it returned.
        editor->SetSaveCommand([&] {
            ++saveCalls;
            return saveSucceeds;
        });

        QCOMPARE(editor->close(), closes);
        // Runs pending deferred deletions, so an editor that closed is destroyed and the QPointer
        // reads null. That lets editor.isNull() be compared with `closes`.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(services->questions.size(), questions);
        if (questions)
            QCOMPARE(services->questions.first(),
                     QStringLiteral("The data you entered has not been saved. Save it now?"));
        QCOMPARE(saveCalls, saves);
        QCOMPARE(editor.isNull(), closes);
        // An editor that stayed open must still hold the typed text.
        if (!closes)
            QCOMPARE(Record().Text(ExperimentRecord::Tester), QStringLiteral("Li"));
    }

    void firstShowClearsTheChangeFlagOnly()
    {
        TypeInto(Edit(ExperimentRecord::Tester), QStringLiteral("Li"));
        // The editor was already shown in init(), so this show is not the first one, and the
        // user's change must survive it.
        editor->hide();
        editor->show();
        QVERIFY(Record().IsModified());
    }

    // --- language ---

    void languageCaptionsAndHints()
    {
        // Captions are looked up by object name, so these checks follow the names the editor gives
        // its labels and group boxes.
        auto label = [this](const char* name) { return editor->findChild<QLabel*>(QLatin1String(name))->text(); };
        auto box = [this](const char* name) { return editor->findChild<QGroupBox*>(QLatin1String(name))->title(); };
        QCOMPARE(label("productCodeLabel"), QStringLiteral("Product No.:"));
        QCOMPARE(label("reference1Label"), QStringLiteral("Reference 1:"));
        QCOMPARE(box("sampleGroup"), QStringLiteral("Sample Settings"));
        QCOMPARE(Edit(ExperimentRecord::ProductCode)->statusTip(), QStringLiteral("Enter product code"));
        QCOMPARE(Edit(ExperimentRecord::BlankRepeats)->statusTip(), QStringLiteral("Blank Rep.: "));
        QCOMPARE(editor->ImportButton()->toolTip(), QStringLiteral("Import Project Config File"));
        QCOMPARE(editor->SampleTable()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Sample ID"));
        QCOMPARE(editor->AbsorbanceGrid()->ReaderAction()->text(), QStringLiteral("Read from Reader"));
        QCOMPARE(editor->HistogramTitle(), QStringLiteral("OD Distribution Histogram"));

        // The sample table's header view is told to ask again.
        QSignalSpy headers(editor->SampleTable()->model(), &QAbstractItemModel::headerDataChanged);
        SwitchLanguage(false);
        QCOMPARE(headers.count(), 1);
        // After SwitchLanguage(false), the labels, group titles, hints, header captions and menu
        // actions all show Chinese text.
        QCOMPARE(label("productCodeLabel"), QStringLiteral("产品货号："));
        QCOMPARE(label("reference1Label"), QStringLiteral("参考1："));
        QCOMPARE(label("reference2Label"), QStringLiteral("参考2："));
        QCOMPARE(box("layoutGroup"), QStringLiteral("布板设置"));
        QCOMPARE(editor->CalculateControl()->Caption()->text(), QStringLiteral("计算结果生成报告"));
        QCOMPARE(Edit(ExperimentRecord::ProductCode)->statusTip(), QStringLiteral("输入产品货号"));
        QCOMPARE(editor->SampleTable()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("重复数"));
        QCOMPARE(editor->AbsorbanceGrid()->PasteAction()->text(), QStringLiteral("粘贴"));
        QCOMPARE(editor->statusTip(), QStringLiteral("实验设置"));
    }

    void titerFieldsReachTheRecordAndFollowTheLanguage()
    {
        TypeInto(Edit(ExperimentRecord::TiterSlope), QStringLiteral("1.464"));
        TypeInto(Edit(ExperimentRecord::TiterGroups), QStringLiteral("396,1000"));
        QCOMPARE(Record().Text(ExperimentRecord::TiterSlope), QStringLiteral("1.464"));
        QCOMPARE(Record().Text(ExperimentRecord::TiterGroups), QStringLiteral("396,1000"));
        // Setting the record from code updates the edit, the opposite direction from the two typed
        // fields above.
        Record().SetText(ExperimentRecord::TiterIntercept, QStringLiteral("3.197"));
        QCOMPARE(Edit(ExperimentRecord::TiterIntercept)->text(), QStringLiteral("3.197"));
        QCOMPARE(Edit(ExperimentRecord::TiterSlope)->placeholderText(), QStringLiteral("Slope"));
        // A read-only experiment's empty titer fields must not show a word that passes for a value.
        Record().SetText(ExperimentRecord::TiterSlope, QString());
        // Showing the sign-off as read-only disables the titer edits and removes their
        // placeholder. An empty field then shows nothing, and hiding the sign-off brings the
        // placeholder back.
        editor->ShowSignOff(QStringLiteral("Released"), true);
        QVERIFY(!Edit(ExperimentRecord::TiterSlope)->isEnabled());
        QCOMPARE(Edit(ExperimentRecord::TiterSlope)->placeholderText(), QString());
        editor->ShowSignOff(QString(), false);
        QCOMPARE(Edit(ExperimentRecord::TiterSlope)->placeholderText(), QStringLiteral("Slope"));
        SwitchLanguage(false);
        QCOMPARE(editor->findChild<QLabel*>(QStringLiteral("titerLabel"))->text(), QStringLiteral("滴度："));
        QCOMPARE(Edit(ExperimentRecord::TiterGroups)->placeholderText(), QStringLiteral("分组上限"));
        QVERIFY(Edit(ExperimentRecord::TiterIntercept)->toolTip().contains(QStringLiteral("log10")));
    }

    void standardCurveSettingsUnderTheSamples()
    {
        CurveSettingsPanel* panel = editor->CurveSettings();
        QVERIFY(!panel->isVisible());
        // The editor's full height under the current method, to compare once the curve settings
        // are shown.
        const int heightBefore = editor->FullSize().height();
        Q_EMIT editor->MethodList()->activated(kStandardCurveIndex);
        QCOMPARE(Record().Method().Index(), kStandardCurveIndex);
        QVERIFY(panel->isVisible());
        // The settings take the sample table's height: the editor needs no more room than under the other methods,
        // and Tab reaches them after the sample table.
        QVERIFY2(editor->FullSize().height() <= heightBefore,
                 qPrintable(QStringLiteral("%1 > %2").arg(editor->FullSize().height()).arg(heightBefore)));
        QStringList chain;
        for (QWidget* widget : editor->TabChain())
            chain << widget->objectName();
        const qsizetype afterSamples = chain.indexOf(QStringLiteral("sampleTable")) + 1;
        QVERIFY2(afterSamples > 0 && chain.mid(afterSamples, 2) == QStringList({QStringLiteral("standardCountEdit"),
                                                                                QStringLiteral("standardRepeatsEdit")}),
                 qPrintable(chain.join(QLatin1Char(' '))));
        QVERIFY(!Edit(ExperimentRecord::ThresholdFormula)->isVisible());
        QVERIFY(!Edit(ExperimentRecord::TiterSlope)->isVisible());
        QVERIFY(!editor->SampleTable()->isColumnHidden(ExperimentRecord::DilutionColumn));

        TypeInto(Edit(ExperimentRecord::StandardCount), QStringLiteral("3"));
        TypeInto(Edit(ExperimentRecord::ConcentrationUnit), QStringLiteral("ng/mL"));
        QCOMPARE(CountText(Record().Count(ExperimentRecord::StandardCount)), QStringLiteral("3"));
        QCOMPARE(Record().Text(ExperimentRecord::ConcentrationUnit), QStringLiteral("ng/mL"));
        QTableWidget* table = panel->ConcentrationTable();
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->horizontalHeaderItem(2)->text(), QStringLiteral("STD3"));
        // Each level edited in the table is written to the record as a ';'-joined list: "0",
        // "0.5", "1" become "0;0.5;1".
        const char* typed[] = {"0", "0.5", "1"};
        for (int level = 0; level < 3; ++level)
            table->item(0, level)->setText(QString::fromLatin1(typed[level]));
        QCOMPARE(Record().Text(ExperimentRecord::StandardConcentrations), QStringLiteral("0;0.5;1"));
        // A comma is refused here, unlike in the absorbance cells. The message names the text, the
        // record keeps 0.5, and the cell shows 0.5 again.
        table->item(0, 1)->setText(QStringLiteral("0,5"));
        QCOMPARE(services->TakeMessages(),
                 QStringList{"A standard concentration must be a number of 0 or more: \"0,5\""});
        QCOMPARE(Record().Text(ExperimentRecord::StandardConcentrations), QStringLiteral("0;0.5;1"));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("0.5"));
        // A change made in the record reaches the table: the third level shows 4.
        Record().SetText(ExperimentRecord::StandardConcentrations, QStringLiteral("0;2;4"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("4"));
        // Eight levels and the samples' dilutions show whole, without scrolling sideways.
        TypeInto(Edit(ExperimentRecord::StandardCount), QStringLiteral("\b8"));
        QCOMPARE(table->columnCount(), 8);
        // Processes pending events so the table's new column sizes are in place before the visible
        // area is measured.
        QCoreApplication::processEvents();
        QVERIFY2(table->viewport()->rect().contains(table->visualRect(table->model()->index(0, 7))),
                 qPrintable(QStringLiteral("%1 wide").arg(table->viewport()->width())));
        SampleTableView* samples = editor->SampleTable();
        const QRect dilution = samples->visualRect(samples->model()->index(0, ExperimentRecord::DilutionColumn));
        QVERIFY2(samples->viewport()->rect().contains(dilution), qPrintable(QStringLiteral("%1 wide, dilution at %2+%3")
                                                                                .arg(samples->viewport()->width())
                                                                                .arg(dilution.x())
                                                                                .arg(dilution.width())));
        // Back to three levels, so the paste below has room from level 2 for exactly two values.
        TypeInto(Edit(ExperimentRecord::StandardCount), QStringLiteral("\b3"));
        // Ctrl+V takes a spreadsheet's row or column from the current level on, every value read first.
        table->setFocus();
        table->setCurrentCell(0, 1);
        // A column of two values pasted at level 2 fills levels 2 and 3, giving "0;0.25;0.75".
        services->clipboard = QStringLiteral("0.25\r\n0.75\r\n");
        QTest::keySequence(table, QKeySequence::Paste);
        QCOMPARE(Record().Text(ExperimentRecord::StandardConcentrations), QStringLiteral("0;0.25;0.75"));
        // Three values do not fit in the two levels from the current one, and "x" is no number.
        // Each paste gives one message and leaves all three levels unchanged.
        for (const char* refused : {"1\t2\t3", "5\tx"}) {
            services->clipboard = QString::fromLatin1(refused);
            QTest::keySequence(table, QKeySequence::Paste);
            QCOMPARE(services->TakeMessages().size(), 1);
            QCOMPARE(Record().Text(ExperimentRecord::StandardConcentrations), QStringLiteral("0;0.25;0.75"));
        }

        QCOMPARE(panel->ModelList()->currentText(), QStringLiteral("4PL")); // the default
        Q_EMIT panel->ModelList()->activated(panel->ModelList()->findText(QStringLiteral("Semi-log")));
        // The list shows "Semi-log" and stores "semilog". In the other direction, a weighting of
        // "1/y2" set in the record selects the entry "w = 1/y²".
        QCOMPARE(Record().Text(ExperimentRecord::CurveModel), QStringLiteral("semilog"));
        Record().SetText(ExperimentRecord::CurveWeighting, QStringLiteral("1/y2"));
        QCOMPARE(panel->WeightingList()->currentText(), QStringLiteral("w = 1/y²"));

        SwitchLanguage(false);
        QCOMPARE(panel->findChild<QLabel*>(QStringLiteral("curveModelLabel"))->text(), QStringLiteral("曲线模型："));
        QCOMPARE(panel->ModelList()->statusTip().left(6), QStringLiteral("标准曲线模型"));
        SwitchLanguage(true);

        // Method 0 hides the curve settings and the dilution column again and brings back the
        // threshold formula.
        Q_EMIT editor->MethodList()->activated(0);
        QVERIFY(!panel->isVisible());
        QVERIFY(Edit(ExperimentRecord::ThresholdFormula)->isVisible());
        QVERIFY(editor->SampleTable()->isColumnHidden(ExperimentRecord::DilutionColumn));
    }

    void languageSwitchReplacesOnlyADefaultBrand_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("changed");
        // Switching to Chinese replaces the brand only when it is the default named in the row. A
        // brand the user typed stays, and so does a Chinese default already present. The record
        // becomes modified only when the brand was replaced.
        QTest::addRow("default brand follows") << "Corvane" << QStringLiteral("岱禾") << true;
        QTest::addRow("typed brand stays") << "Acme"
                                           << "Acme" << false;
        QTest::addRow("Chinese default in English mode stays")
            << QStringLiteral("岱禾") << QStringLiteral("岱禾") << false;
    }

    void languageSwitchReplacesOnlyADefaultBrand()
    {
        QFETCH(QString, brand);
        QFETCH(QString, after);
        QFETCH(bool, changed);
        Record().SetText(ExperimentRecord::KitBrand, brand);
        Record().MarkSaved();
        SwitchLanguage(false);
        QCOMPARE(Edit(ExperimentRecord::KitBrand)->text(), after);
        QCOMPARE(Record().IsModified(), changed);
    }

    // --- calculate ---

    void calculateButtonHoverAndPress()
    {
        CalculateButton* button = editor->CalculateControl();
        const QColor normal = button->palette().color(QPalette::Window);
        // Enter and Leave events are sent directly. The hover state must change the Window colour
        // of the button's palette, and leaving must restore exactly the colour it had before.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(button, &enter);
        QVERIFY(button->Hovered());
        QVERIFY(button->palette().color(QPalette::Window) != normal);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        QCOMPARE(button->palette().color(QPalette::Window), normal);

        // Pressing the icon moves it 2 px right and down; it returns by itself; the click calculates.
        QLabel* icon = button->Icon();
        const QPoint home = icon->pos();
        QSignalSpy clicked(button, &CalculateButton::clicked);
        // The icon moves 2 pixels right and 2 down while pressed. After the release, QTRY_COMPARE
        // waits for it to return on its own.
        QTest::mousePress(icon, Qt::LeftButton);
        QCOMPARE(icon->pos(), home + QPoint(2, 2));
        QTest::mouseRelease(icon, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QTRY_COMPARE(icon->pos(), home);
        // Throws away whatever messages the calculation started by the click produced, so they do
        // not reach the next slot's checks.
        services->TakeMessages();
    }

    void calculateLayoutErrorFocusesThePlateGrid()
    {
        QSignalSpy done(session.get(), &ExperimentSession::calculated);
        // The record was just reset and no well has a code. The click must end in one message and
        // a focused layout grid, with no calculated signal.
        QTest::mouseClick(editor->CalculateControl()->Caption(), Qt::LeftButton);
        QCOMPARE(done.count(), 0);
        QCOMPARE(services->messages.size(), 1);
        QVERIFY(editor->LayoutGrid()->hasFocus());
    }

    void calculateCompletesAndSignals()
    {
        editor->MethodList()->setCurrentIndex(0);
        Q_EMIT editor->MethodList()->activated(0);
        TypeInto(Edit(ExperimentRecord::SampleCount), QStringLiteral("2"));
        // With one replicate and the 2/2/0 controls, A1:F1 receives P, P, N, N, S1 and S2, six
        // wells down the first column.
        Drag(editor->LayoutGrid(), QStringLiteral("A1"), QStringLiteral("F1"));
        // Six values separated by bare CR characters are pasted from A1 as one column, A1 to F1,
        // one value per well given a code above.
        services->clipboard = QStringLiteral("1.1\r1.2\r0.1\r0.12\r0.3\r0.9\r");
        editor->AbsorbanceGrid()->SetSelection({0, 0, 0, 0});
        editor->AbsorbanceGrid()->PasteAction()->trigger();
        QSignalSpy done(session.get(), &ExperimentSession::calculated);
        QTest::mouseClick(editor->CalculateControl(), Qt::LeftButton);
        QCOMPARE(services->messages, QStringList());
        QCOMPARE(done.count(), 1);
        QVERIFY(!session->Result().rows.isEmpty());
    }
};

// Creates the application object and runs every slot, with init() and cleanup() around each one.
// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(EditorWindowTest)
#include "EditorWindowTest.moc"
