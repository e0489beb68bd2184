/*
 * Shows the absorbance plate as an editable grid with its own key rules, context menu and file
 * drops. KeyChar turns each key into one character, and ClassifyAbsorbanceKey classifies it in two
 * places: keyPressEvent handles keys when no cell is open, and EditorKey, reached through the cell
 * delegate's event filter, handles them inside an open cell editor. Copy, paste and clear act on
 * the record through the AbsorbanceEditing functions. Selection changes are reported through
 * selectionTouched, and moving the current cell normalises every well. A dropped local file and
 * the reader and import menu entries only emit signals.
 */
#include "experiment/AbsorbanceGridView.h"

#include "base/UiServices.h"
#include "experiment/AbsorbanceEditing.h"
#include "experiment/ExperimentRecord.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace {

// The cell editor's keys go to the grid first, so the key filter holds while a cell is being edited.
class AbsorbanceCellDelegate final : public PlateCellDelegate
{
public:
    explicit AbsorbanceCellDelegate(AbsorbanceGridView* grid)
        : PlateCellDelegate(QStringLiteral("0.0000"), grid), m_grid(grid)
    {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        // Returning true swallows the key before the editor sees it; other events and keys go on
        // to the base filter.
        if (editor && event->type() == QEvent::KeyPress && m_grid->EditorKey(editor, static_cast<QKeyEvent*>(event)))
            return true;
        return PlateCellDelegate::eventFilter(object, event);
    }

private:
    AbsorbanceGridView* m_grid;
};

// The one local file a drag carries, or an empty text.
QString DroppedFile(const QMimeData* mime)
{
    // More than one file, a remote URL or no URL gives an empty text, which the drag handlers
    // treat as a refusal.
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return QString();
    const QUrl url = mime->urls().first();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

} // namespace

AbsorbanceGridView::AbsorbanceGridView(PlateGridModel* model, ExperimentRecord& record, UiServices& services,
                                       QWidget* parent)
    : PlateGridView(model, parent), m_record(record), m_services(services), m_menu(new QMenu(this)),
      m_copy(m_menu->addAction(QString())), m_paste(m_menu->addAction(QString()))
{
    setObjectName(QStringLiteral("absorbanceGrid"));
    // Readers measure from about -0.5 to 10, always shown with four decimals.
    SetWidestTexts({QStringLiteral("10.0000"), QStringLiteral("-0.5000")});
    // A typed character on a selected well opens the cell editor.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    setItemDelegate(new AbsorbanceCellDelegate(this));
    // Hovering a well sends its status tip (the hint of an implausible value) towards the status bar.
    setMouseTracking(true);
    // Menu order: copy and paste, then clear, then the reader and file-import entries, with a
    // separator between the groups.
    m_menu->addSeparator();
    m_clear = m_menu->addAction(QString());
    m_menu->addSeparator();
    m_reader = m_menu->addAction(QString());
    m_importFile = m_menu->addAction(QString());
    m_copy->setObjectName(QStringLiteral("copyAction"));
    m_paste->setObjectName(QStringLiteral("pasteAction"));
    m_clear->setObjectName(QStringLiteral("clearAction"));
    m_reader->setObjectName(QStringLiteral("readerAction"));
    connect(m_copy, &QAction::triggered, this, &AbsorbanceGridView::CopySelectedWells);
    connect(m_paste, &QAction::triggered, this, &AbsorbanceGridView::PasteIntoSelectedWells);
    connect(m_clear, &QAction::triggered, this, &AbsorbanceGridView::ClearSelectedWells);
    connect(m_reader, &QAction::triggered, this, &AbsorbanceGridView::readerRequested);
    m_importFile->setObjectName(QStringLiteral("importFileAction"));
    connect(m_importFile, &QAction::triggered, this, &AbsorbanceGridView::fileImportRequested);
    // Drops reach an item view through its viewport; the model takes no part in them.
    viewport()->setAcceptDrops(true);
    // A drop loads a file rather than landing in a cell, so no drop position is marked.
    setDropIndicatorShown(false);
}

void AbsorbanceGridView::dragEnterEvent(QDragEnterEvent* event)
{
    // Enter and move must both accept; otherwise the drop is refused while the pointer crosses the
    // cells.
    if (DroppedFile(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void AbsorbanceGridView::dragMoveEvent(QDragMoveEvent* event)
{
    if (DroppedFile(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void AbsorbanceGridView::dropEvent(QDropEvent* event)
{
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Q_EMIT fileDropped(path);
}

void AbsorbanceGridView::CopySelectedWells()
{
    m_services.SetClipboardText(CopyAbsorbances(m_record, Selection()));
}

void AbsorbanceGridView::PasteIntoSelectedWells()
{
    // When the clipboard holds no cell, the selection is left as it was; otherwise it grows to
    // cover what was pasted.
    if (const auto pasted = PasteAbsorbances(m_record, Selection(), m_services.ClipboardText())) {
        SetSelection(*pasted);
        Q_EMIT selectionTouched();
    }
}

void AbsorbanceGridView::ClearSelectedWells()
{
    ClearAbsorbances(m_record, Selection());
}

// Maps keys to the control codes that ClassifyAbsorbanceKey expects: Ctrl+C to 3, Ctrl+V to 22,
// Backspace to 8, Return or Enter to 13, Escape to 27. Any other key gives its first typed
// character, or a null character when it types nothing, as arrows do.
QChar AbsorbanceGridView::KeyChar(const QKeyEvent* event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    switch (event->key()) {
    case Qt::Key_C:
        if (ctrl)
            return QChar(3);
        break;
    case Qt::Key_V:
        if (ctrl)
            return shift ? QChar(0x7F) : QChar(22); // Ctrl+Shift+V belongs to the editor window
        break;
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }
    const QString text = event->text();
    return text.isEmpty() ? QChar() : text.front();
}

void AbsorbanceGridView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        Q_EMIT selectionTouched();
        return;
    }
    QChar ch = KeyChar(event);
    // Keys that type nothing, such as arrows, keep the base class's navigation.
    if (ch.isNull()) {
        PlateGridView::keyPressEvent(event);
        return;
    }
    // The character as typed is kept, to tell whether the classification converted it.
    const QChar typed = ch;
    switch (ClassifyAbsorbanceKey(ch)) {
    case AbsorbanceKey::Discard:
    case AbsorbanceKey::Escape:
        break;
    case AbsorbanceKey::Copy:
        CopySelectedWells();
        break;
    case AbsorbanceKey::Paste:
        PasteIntoSelectedWells();
        m_record.MarkChanged();
        break;
    case AbsorbanceKey::Clear:
        ClearSelectedWells();
        m_record.MarkChanged();
        break;
    case AbsorbanceKey::Enter:
        EnterWalk();
        break;
    case AbsorbanceKey::Value:
    case AbsorbanceKey::Sign: // the first character of a new value
        m_record.MarkChanged();
        if (ch != typed) {
            // A converted full-width character is replayed as a plain "." or "," key event, so the
            // editor it opens starts with the converted character.
            QKeyEvent converted(QEvent::KeyPress, ch == QLatin1Char('.') ? Qt::Key_Period : Qt::Key_Comma,
                                Qt::NoModifier, QString(ch));
            PlateGridView::keyPressEvent(&converted);
        } else {
            PlateGridView::keyPressEvent(event);
        }
        return;
    }
    event->accept();
}

bool AbsorbanceGridView::EditorKey(QWidget* editor, QKeyEvent* event)
{
    // Select-all and keys that type nothing stay with the editor.
    if (event->matches(QKeySequence::SelectAll))
        return false;
    QChar ch = KeyChar(event);
    if (ch.isNull())
        return false;
    // Commits the typed text before the editor closes, so copy and paste work on the value just
    // typed.
    const auto closeEditor = [this, editor] {
        commitData(editor);
        PlateGridView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    };
    auto* line = qobject_cast<QLineEdit*>(editor);
    const QChar typed = ch;
    switch (ClassifyAbsorbanceKey(ch)) {
    case AbsorbanceKey::Discard:
        return true;
    case AbsorbanceKey::Escape:
        // The toolkit's convention: the cell goes back to the value it had.
        PlateGridView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return true;
    case AbsorbanceKey::Sign: {
        // Only at the start of the value: before everything typed so far, or replacing all of it.
        const bool atStart = line && (line->selectionStart() == 0 ||
                                      (line->cursorPosition() == 0 && !line->text().startsWith(QLatin1Char('-'))));
        if (!atStart)
            return true;
        m_record.MarkChanged();
        // Returning false lets the editor insert the minus itself.
        return false;
    }
    case AbsorbanceKey::Copy:
        closeEditor();
        CopySelectedWells();
        return true;
    case AbsorbanceKey::Paste:
        closeEditor();
        PasteIntoSelectedWells();
        m_record.MarkChanged();
        return true;
    case AbsorbanceKey::Clear:
        // Inside an open cell Backspace edits the text being typed.
        m_record.MarkChanged();
        return false;
    case AbsorbanceKey::Enter:
        // A value the model refuses (it says why in the status bar) stays in the open cell to be corrected.
        if (line && !model()->setData(currentIndex(), line->text()))
            return true;
        // The model already holds the value, so the editor closes without a second commit before
        // the walk moves on.
        PlateGridView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        EnterWalk();
        return true;
    case AbsorbanceKey::Value:
        m_record.MarkChanged();
        // A converted character is inserted by hand, since letting the editor take the key would
        // insert the full-width original.
        if (ch != typed) {
            if (line)
                line->insert(QString(ch));
            return true;
        }
        return false;
    }
    return false;
}

void AbsorbanceGridView::EnterWalk()
{
    const QModelIndex current = currentIndex();
    // Without a valid current cell, the walk counts from column 0.
    const auto [row, col] = NextWellOnEnter(Selection(), current.isValid() ? current.column() : 0);
    setCurrentIndex(model()->index(row, col));
    Q_EMIT selectionTouched();
}

void AbsorbanceGridView::keyReleaseEvent(QKeyEvent* event)
{
    PlateGridView::keyReleaseEvent(event);
    // Keyboard selection changes are reported on release, after the base class has moved the
    // selection.
    Q_EMIT selectionTouched();
}

void AbsorbanceGridView::mousePressEvent(QMouseEvent* event)
{
    // The right button opens the menu on the present selection.
    if (event->button() == Qt::LeftButton)
        PlateGridView::mousePressEvent(event);
    Q_EMIT selectionTouched();
}

void AbsorbanceGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PlateGridView::mouseReleaseEvent(event);
    Q_EMIT selectionTouched();
}

void AbsorbanceGridView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu opens at the pointer without changing the selection, so its actions use the wells
    // already selected.
    m_menu->popup(event->globalPos());
}

void AbsorbanceGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base class commits an open cell editor first, so its text is normalised with the rest.
    PlateGridView::currentChanged(current, previous);
    // Normalisation runs over every well each time the current cell changes, writing through the
    // record.
    NormalizeAllAbsorbances(m_record);
}
