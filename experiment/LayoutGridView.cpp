#include "experiment/LayoutGridView.h"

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
