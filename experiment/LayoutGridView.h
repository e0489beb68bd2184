#pragma once

#include "experiment/PlateGridView.h"

// The plate layout grid. With the mouse: a press of any button reports the selection; a release of any button
// reports it again so that the editor numbers it. Buttons other than the left one leave the selection as it is.
// From the keyboard: the arrow keys move (with Shift they stretch the selection), Space or Return numbers the
// selection as a mouse release does, Delete or Backspace clears its wells.
class LayoutGridView final : public PlateGridView
{
    Q_OBJECT
    Q_DISABLE_COPY(LayoutGridView)

public:
    LayoutGridView(PlateGridModel* model, QWidget* parent);

Q_SIGNALS:
    void mousePressed();
    void mouseReleased();
    // Space or Return: number the selection.
    void numberKeyPressed();
    // Delete or Backspace: clear the selection's wells.
    void clearKeyPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_pressed = false;
};
