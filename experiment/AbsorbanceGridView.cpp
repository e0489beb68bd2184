#include "experiment/AbsorbanceGridView.h"

#include "app/UiServices.h"
#include "experiment/AbsorbanceEditing.h"
#include "experiment/ExperimentRecord.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace {

// The cell editor's keys go to the grid first, so the key filter holds while a cell is being edited.
class AbsorbanceCellDelegate final : public PlateCellDelegate
{
public:
    explicit AbsorbanceCellDelegate(TAbsorbanceGrid* grid)
        : PlateCellDelegate(QStringLiteral("0.0000"), grid), m_grid(grid)
    {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress && m_grid->EditorKey(editor, static_cast<QKeyEvent*>(event)))
            return true;
        return PlateCellDelegate::eventFilter(object, event);
    }

private:
    TAbsorbanceGrid* m_grid;
};

} // namespace

TAbsorbanceGrid::TAbsorbanceGrid(PlateGridModel* model, ExperimentRecord& record, UiServices& services, QWidget* parent)
    : TPlateGrid(model, parent), m_record(record), m_services(services), m_menu(new QMenu(this)),
      m_copy(m_menu->addAction(QString())), m_paste(m_menu->addAction(QString()))
{
    setObjectName(QStringLiteral("StringGrid4"));
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    setItemDelegate(new AbsorbanceCellDelegate(this));
    m_menu->addSeparator();
    m_clear = m_menu->addAction(QString());
    m_menu->addSeparator();
    m_reader = m_menu->addAction(QString());
    m_copy->setObjectName(QStringLiteral("N1"));
    m_paste->setObjectName(QStringLiteral("N2"));
    m_clear->setObjectName(QStringLiteral("N4"));
    m_reader->setObjectName(QStringLiteral("N6"));
    connect(m_copy, &QAction::triggered, this, &TAbsorbanceGrid::N1Click);
    connect(m_paste, &QAction::triggered, this, &TAbsorbanceGrid::N2Click);
    connect(m_clear, &QAction::triggered, this, &TAbsorbanceGrid::N4Click);
    connect(m_reader, &QAction::triggered, this, &TAbsorbanceGrid::readerRequested);
}

void TAbsorbanceGrid::N1Click()
{
    m_services.SetClipboardText(CopyAbsorbances(m_record, Selection()));
}

void TAbsorbanceGrid::N2Click()
{
    if (const auto pasted = PasteAbsorbances(m_record, Selection(), m_services.ClipboardText())) {
        SetSelection(*pasted);
        Q_EMIT selectionTouched();
    }
}

void TAbsorbanceGrid::N4Click()
{
    ClearAbsorbances(m_record, Selection());
}

QChar TAbsorbanceGrid::KeyChar(const QKeyEvent* event)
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

void TAbsorbanceGrid::keyPressEvent(QKeyEvent* event)
{
    QChar ch = KeyChar(event);
    if (ch.isNull()) {
        TPlateGrid::keyPressEvent(event);
        return;
    }
    const QChar typed = ch;
    switch (ClassifyAbsorbanceKey(ch)) {
    case AbsorbanceKey::Discard:
    case AbsorbanceKey::Escape:
        break;
    case AbsorbanceKey::Copy:
        N1Click();
        break;
    case AbsorbanceKey::Paste:
        N2Click();
        m_record.MarkChanged();
        break;
    case AbsorbanceKey::Clear:
        N4Click();
        m_record.MarkChanged();
        break;
    case AbsorbanceKey::Enter:
        EnterWalk();
        break;
    case AbsorbanceKey::Value:
        m_record.MarkChanged();
        if (ch != typed) {
            QKeyEvent converted(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, QString(ch));
            TPlateGrid::keyPressEvent(&converted);
        } else {
            TPlateGrid::keyPressEvent(event);
        }
        return;
    }
    event->accept();
}

bool TAbsorbanceGrid::EditorKey(QWidget* editor, QKeyEvent* event)
{
    QChar ch = KeyChar(event);
    if (ch.isNull())
        return false;
    const auto closeEditor = [this, editor] {
        commitData(editor);
        TPlateGrid::closeEditor(editor, QAbstractItemDelegate::NoHint);
    };
    const QChar typed = ch;
    switch (ClassifyAbsorbanceKey(ch)) {
    case AbsorbanceKey::Discard:
        return true;
    case AbsorbanceKey::Escape:
        closeEditor();
        return true;
    case AbsorbanceKey::Copy:
        closeEditor();
        N1Click();
        return true;
    case AbsorbanceKey::Paste:
        closeEditor();
        N2Click();
        m_record.MarkChanged();
        return true;
    case AbsorbanceKey::Clear:
        // Inside an open cell Backspace edits the text being typed.
        m_record.MarkChanged();
        return false;
    case AbsorbanceKey::Enter:
        closeEditor();
        EnterWalk();
        return true;
    case AbsorbanceKey::Value:
        m_record.MarkChanged();
        if (ch != typed) {
            if (auto* line = qobject_cast<QLineEdit*>(editor))
                line->insert(QString(ch));
            return true;
        }
        return false;
    }
    return false;
}

void TAbsorbanceGrid::EnterWalk()
{
    const QModelIndex current = currentIndex();
    const auto [row, col] = NextWellOnEnter(Selection(), current.isValid() ? current.column() : 0);
    setCurrentIndex(model()->index(row, col));
    Q_EMIT selectionTouched();
}

void TAbsorbanceGrid::keyReleaseEvent(QKeyEvent* event)
{
    TPlateGrid::keyReleaseEvent(event);
    Q_EMIT selectionTouched();
}

void TAbsorbanceGrid::mousePressEvent(QMouseEvent* event)
{
    // The right button opens the menu on the present selection.
    if (event->button() == Qt::LeftButton)
        TPlateGrid::mousePressEvent(event);
    Q_EMIT selectionTouched();
}

void TAbsorbanceGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        TPlateGrid::mouseReleaseEvent(event);
    Q_EMIT selectionTouched();
}

void TAbsorbanceGrid::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu->popup(event->globalPos());
}

void TAbsorbanceGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base class commits an open cell editor first, so its text is normalised with the rest.
    TPlateGrid::currentChanged(current, previous);
    NormalizeAllAbsorbances(m_record);
}
