/*
 * A table view over SampleTableModel that works as a data-entry sheet. Return commits and moves
 * down one row, and keys are screened both in the view and, through SampleCellDelegate's event
 * filter, inside an open editor. FilterKey is the screen both paths share. Return on the last row
 * sets m_pastTheEnd; until a deliberate key, a mouse press or a new current cell clears it,
 * printable keys are refused with a beep and a status message, so the last row is not overwritten.
 * Pastes go to the model's block paste over the shown columns.
 */
#include "experiment/SampleTableView.h"

#include "base/UiServices.h"
#include "experiment/AbsorbanceEditing.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/JudgmentMethod.h"
#include "experiment/SampleTableModel.h"

#include "lang/Language.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>

namespace {

bool IsReturn(const QKeyEvent* key)
{
    // Return or keypad Enter with no modifier other than the keypad flag; Shift+Return does not
    // count.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class SampleCellDelegate final : public QStyledItemDelegate
{
public:
    explicit SampleCellDelegate(SampleTableView* table) : QStyledItemDelegate(table), m_table(table) {}

protected:
    // Returning true swallows a key before the editor sees it.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Taking Return here lets the view commit the edit and then move to the next row.
            if (IsReturn(key)) {
                m_table->CommitAndMoveDown(editor);
                return true;
            }
            if (m_table->FilterKey(key, editor))
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    SampleTableView* m_table;
};

} // namespace

SampleTableView::SampleTableView(SampleTableModel* model, ExperimentRecord& record, QWidget* parent)
    : QTableView(parent), m_record(record), m_menu(new QMenu(this)), m_importList(m_menu->addAction(QString()))
{
    m_importList->setObjectName(QStringLiteral("importSampleListAction"));
    connect(m_importList, &QAction::triggered, this, &SampleTableView::importListRequested);
    setObjectName(QStringLiteral("sampleTable"));
    // Hidden before the model arrives: a visible row header would first measure the numbers of a hundred rows.
    verticalHeader()->hide();
    setModel(model);
    setItemDelegate(new SampleCellDelegate(this));
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    // Each row is the font height plus 8 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(true);
    setColumnWidth(ExperimentRecord::SampleIdColumn, 78);
    setColumnWidth(ExperimentRecord::RemarkColumn, 172);
    setColumnWidth(ExperimentRecord::RepeatsColumn, 73);
    // The dilutions take their room from the remarks, so the table keeps its width, its scroll bar included: the
    // dilution is as wide as its caption and the remarks take what is left, so nothing hides behind a scroll bar.
    const auto showDilutions = [this] {
        const bool curve = m_record.Method().JudgedBy() == JudgmentMethod::Kind::StandardCurve;
        setColumnHidden(ExperimentRecord::DilutionColumn, !curve);
        // Only one column stretches: the last one while the dilution is hidden, the remarks while
        // it is shown.
        horizontalHeader()->setStretchLastSection(!curve);
        horizontalHeader()->setSectionResizeMode(ExperimentRecord::RemarkColumn,
                                                 curve ? QHeaderView::Stretch : QHeaderView::Interactive);
        if (curve)
            setColumnWidth(ExperimentRecord::DilutionColumn,
                           horizontalHeader()->sectionSizeHint(ExperimentRecord::DilutionColumn));
        else
            setColumnWidth(ExperimentRecord::RemarkColumn, 172);
    };
    // The layout is applied now and again on every change of method.
    connect(&record, &ExperimentRecord::methodChanged, this, showDilutions);
    showDilutions();
}

bool SampleTableView::FilterKey(QKeyEvent* event, QWidget* editor)
{
    const QString text = event->text();
    // Keys without text, and keys that have their own meaning, pass on untouched.
    if (text.isEmpty() || event->matches(QKeySequence::SelectAll) || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape || event->key() == Qt::Key_Tab)
        return false;
    // Returning true drops the key, so the replicates column takes only the characters IsCountKey
    // accepts.
    if (m_selectedColumn == ExperimentRecord::RepeatsColumn && !IsCountKey(text.front()))
        return true;
    // Any other key with text marks the record changed before the edit itself happens.
    m_record.MarkChanged();
    // Only an open line editor gets the full-width comma here; with no editor the comma passes on,
    // and keyPressEvent converts it.
    if (editor && m_selectedColumn == ExperimentRecord::RemarkColumn && text == QLatin1String(",")) {
        // Commas separate the values of a saved experiment.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->insert(QString(QChar(0xFF0C)));
            return true;
        }
    }
    return false;
}

void SampleTableView::CommitAndMoveDown(QWidget* editor)
{
    // The commit comes before the close, so the text reaches the model before the editor goes
    // away.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    MoveDown();
}

void SampleTableView::MoveDown()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.row() + 1 >= model()->rowCount()) {
        // The refusal starts only when a current cell exists, that is, when Return is pressed on
        // the last row.
        m_pastTheEnd = current.isValid();
        return;
    }
    setCurrentIndex(model()->index(current.row() + 1, current.column()));
}

bool SampleTableView::RefusePastTheEnd(const QKeyEvent* event)
{
    // A Return while refusing is swallowed; a Return otherwise passes on.
    if (!m_pastTheEnd || IsReturn(event))
        return m_pastTheEnd;
    const QString text = event->text();
    // Keys without text, keys with non-printable text and Ctrl combinations end the refusal.
    // Ctrl+V therefore goes on to paste.
    if (text.isEmpty() || !text.front().isPrint() || (event->modifiers() & Qt::ControlModifier)) {
        // A key that moves or edits on purpose (arrows, F2, Delete) ends the refusal.
        m_pastTheEnd = false;
        return false;
    }
    // A printable key is refused, and the message carries the table's row count.
    QApplication::beep();
    Q_EMIT statusMessage(Translate(u"样本表已到最后一行（%1个样本）：输入或扫描的内容未填入，已有内容未被覆盖。"
                                   u"请先增加样本数。")
                             .arg(model()->rowCount()));
    return true;
}

void SampleTableView::mousePressEvent(QMouseEvent* event)
{
    // A click clears the refusal, so a cell chosen with the mouse can be typed into.
    m_pastTheEnd = false;
    QTableView::mousePressEvent(event);
}

void SampleTableView::PasteIntoTable()
{
    QVector<int> columns;
    // Only shown columns are pasted into, so a hidden dilution column is skipped.
    for (int column = 0; column < model()->columnCount(); ++column) {
        if (!isColumnHidden(column))
            columns << column;
    }
    static_cast<SampleTableModel*>(model())->Paste(currentIndex(), m_record.Services().ClipboardText(), columns);
}

void SampleTableView::keyPressEvent(QKeyEvent* event)
{
    // Checked first, so a Return on the last row is swallowed and does not reach MoveDown.
    if (RefusePastTheEnd(event)) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        event->accept();
        PasteIntoTable();
        return;
    }
    if (IsReturn(event)) {
        event->accept();
        MoveDown();
        return;
    }
    const QString text = event->text();
    // A printable key in the ID column shows the note and opens no editor.
    if (m_selectedColumn == ExperimentRecord::SampleIdColumn && !text.isEmpty() && text.front().isPrint() &&
        !(event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        Q_EMIT statusMessage(SampleTableModel::SampleIdNote());
        return;
    }
    // With no editor, this only drops keys in the replicates column; a comma passes through to the
    // step below.
    if (FilterKey(event, nullptr)) {
        event->accept();
        return;
    }
    if (m_selectedColumn == ExperimentRecord::RemarkColumn && event->text() == QLatin1String(",")) {
        // The comma is replaced by an event that carries the full-width comma as its text and no
        // key code, so an editor opened by the key starts with it.
        QKeyEvent converted(QEvent::KeyPress, 0, event->modifiers(), QString(QChar(0xFF0C)));
        QTableView::keyPressEvent(&converted);
        return;
    }
    QTableView::keyPressEvent(event);
}

void SampleTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Any change of the current cell ends the refusal.
    QTableView::currentChanged(current, previous);
    m_pastTheEnd = false;
    if (current.isValid()) {
        m_selectedRow = current.row() + 1; // row 0 of the table is its header row
        m_selectedColumn = current.column();
    }
}

void SampleTableView::contextMenuEvent(QContextMenuEvent* event)
{
    // The same menu opens wherever the click lands.
    m_menu->popup(event->globalPos());
}
