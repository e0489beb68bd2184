#include "experiment/LayoutGridView.h"

#include <QKeyEvent>
#include <QMouseEvent>

LayoutGridView::LayoutGridView(PlateGridModel* model, QWidget* parent) : PlateGridView(model, parent)
{
    setObjectName(QStringLiteral("layoutGrid"));
    // A plate holds at most 96 samples.
    SetWidestTexts({QStringLiteral("S96")});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new PlateCellDelegate(QStringLiteral("-"), this));
}

void LayoutGridView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PlateGridView::mousePressEvent(event);
    m_pressed = true;
    Q_EMIT mousePressed();
}

void LayoutGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like any other: its release numbers again.
    mousePressEvent(event);
}

void LayoutGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PlateGridView::mouseReleaseEvent(event);
    // Only a button pressed in this grid numbers: a press elsewhere released over the grid does not.
    if (!std::exchange(m_pressed, false))
        return;
    Q_EMIT mouseReleased();
}

void LayoutGridView::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (plain ? event->key() : Qt::Key_unknown) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        Q_EMIT numberKeyPressed();
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        event->accept();
        Q_EMIT clearKeyPressed();
        return;
    default:
        break;
    }
    PlateGridView::keyPressEvent(event);
    // A move by the keys is mirrored in the absorbance grid as a press is.
    Q_EMIT mousePressed();
}
