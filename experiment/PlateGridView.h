#pragma once

#include "experiment/WellRange.h"

#include <QStyledItemDelegate>
#include <QTableView>

class PlateGridModel;

// Paints a well as both plate grids do: highlight colours when selected, otherwise the model's warning colours
// when it gives any, else the base colour with the text in silver when it is the grid's "empty" text; one line,
// centred, an ellipsis when it does not fit.
class PlateCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(PlateCellDelegate)

public:
    PlateCellDelegate(QString emptyText, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QString m_emptyText;
};

// The common part of the plate layout grid and the absorbance grid: 8 x 12 wells below a header row "1".."12",
// right of a header column "A".."H", with "<>" in the corner; headers cannot be selected; no scroll bars; the
// selection is one rectangle. Every column (the header column included) is (width - 14) / 13 wide and every row
// (height - 10) / 9 high, recomputed on every resize.
class PlateGridView : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY(PlateGridView)

public:
    PlateGridView(PlateGridModel* model, QWidget* parent);

    // The selected rectangle of wells; the current well when nothing is selected.
    WellRange Selection() const;
    // Selects the rectangle and makes its top-left well current. Runs no numbering or other rule of the grids
    // beyond what making a cell current does.
    void SetSelection(const WellRange& range);

    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyboardSearch(const QString&) override {}

private:
    QWidget* m_corner = nullptr;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
};
