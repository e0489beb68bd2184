#pragma once

#include "experiment/WellRange.h"

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableView>

class PlateGridModel;

// Paints a well as both plate grids do: highlight colours when selected, otherwise the model's warning colours
// when it gives any, else the base colour with the text in silver when it is the grid's "empty" text; one line,
// centred; a text too wide for the cell is drawn smaller, and cut with an ellipsis only below a readable size.
class PlateCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(PlateCellDelegate)

public:
    PlateCellDelegate(QString emptyText, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // A well's text in the font that fits its width, and cut where even the smallest font is too wide.
    struct FittedText
    {
        QFont font;
        QStaticText shown; // laid out once, drawn at every paint
    };
    const FittedText& Fitted(const QString& text, const QFont& font, int width) const;

    QString m_emptyText;
    // Wells repeat few texts ("-", "0.0000", sample numbers) at one width: each is measured once, not at every paint.
    mutable QHash<QString, FittedText> m_fitted;
    mutable QFont m_fittedFont;
    mutable int m_fittedWidth = -1;
};

// The common part of the plate layout grid and the absorbance grid: 8 x 12 wells below a header row "1".."12",
// right of a header column "A".."H", with "<>" in the corner; headers cannot be selected; no scroll bars; the
// selection is one rectangle. The header column is as narrow as its letters allow (never wider than a well), the
// twelve well columns share the rest of width - 14, and every row is (height - 10) / 9 high, recomputed on every
// resize. The wells' font shrinks, where the cells are narrow, until the widest text a well can hold fits whole.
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
    int HeaderWidth() const { return m_headerWidth; }
    // The font the wells are drawn in at the present size.
    const QFont& CellFont() const { return m_cellFont; }
    // The widest texts a well of this grid normally holds; the wells' font is chosen so that they fit. A rarer,
    // wider text gets a smaller font of its own before it would be cut.
    void SetWidestTexts(const QStringList& texts);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void initViewItemOption(QStyleOptionViewItem* option) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyboardSearch(const QString&) override {}

private:
    void FitCells();
    void FitCellFont();

    QWidget* m_corner = nullptr;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_headerWidth = 0;
    QStringList m_widestTexts;
    QFont m_cellFont;
    // What m_cellFont was last fitted to.
    int m_fitWidth = -1;
    QFont m_fitFont;
    QStringList m_fitTexts;
};
