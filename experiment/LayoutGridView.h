#pragma once

#include "experiment/PlateGridView.h"

// The plate layout grid: wells are chosen with the mouse only. A press of any button reports the
// selection; a release of any button reports it again so that the editor numbers it. Buttons other than the left
// one leave the selection as it is.
class LayoutGridView final : public PlateGridView
{
    Q_OBJECT
    Q_DISABLE_COPY(LayoutGridView)

public:
    LayoutGridView(PlateGridModel* model, QWidget* parent);

Q_SIGNALS:
    void mousePressed();
    void mouseReleased();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};
