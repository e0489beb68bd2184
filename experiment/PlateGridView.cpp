#include "experiment/PlateGridView.h"

#include "experiment/AbsorbanceEditing.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/PlateGridModel.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionHeader>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Small enough for a 1366-pixel screen, large enough that "0.0000" stays readable.
constexpr int kMinCellWidth = 40;
constexpr int kMinCellHeight = 22;
// The smallest font the wells shrink to; below it a value would be cut with an ellipsis rather than become
// unreadable.
constexpr qreal kMinCellPointSize = 6.0;
// Room the cell painter keeps beside a text (its 2-pixel indent and the grid line).
constexpr int kCellTextMargin = 5;
// A well's rectangle leaves the grid line beside it out.
constexpr int kGridLine = 1;

// The grid gives its headers their size itself (one cell high, one cell wide). Measuring the text of every section
// for a size hint that the fixed size overrides anyway was the slowest part of building a grid.
class CellSizedHeader final : public QHeaderView
{
public:
    using QHeaderView::QHeaderView;

    QSize sizeHint() const override
    {
        if (orientation() == Qt::Horizontal && minimumHeight() > 0 && minimumHeight() == maximumHeight())
            return QSize(length(), minimumHeight());
        if (orientation() == Qt::Vertical && minimumWidth() > 0 && minimumWidth() == maximumWidth())
            return QSize(minimumWidth(), length());
        return QHeaderView::sizeHint();
    }
};

// The font, or a smaller one down to kMinCellPointSize in steps of a quarter point, in which text fits in width
// pixels: the largest such size.
QFont FontFitting(QFont font, const QString& text, int width)
{
    constexpr qreal kStep = 0.25;
    const qreal start = font.pointSizeF();
    const int advance = QFontMetrics(font).horizontalAdvance(text);
    if (start <= kMinCellPointSize || advance <= width)
        return font;
    // Each size measured loads a font of that size: start near the answer, as widths grow about in proportion to the
    // size, rather than measuring every step on the way down.
    const auto sizeAt = [&](int steps) { return std::max(kMinCellPointSize, start - steps * kStep); };
    const auto fits = [&](int steps) {
        font.setPointSizeF(sizeAt(steps));
        return QFontMetrics(font).horizontalAdvance(text) <= width;
    };
    const int lastStep = static_cast<int>(std::ceil((start - kMinCellPointSize) / kStep));
    int steps = std::clamp(static_cast<int>(std::ceil((start - start * width / advance) / kStep)), 1, lastStep);
    if (fits(steps)) {
        while (steps > 1 && fits(steps - 1))
            --steps;
    } else {
        while (steps < lastStep && !fits(steps + 1))
            ++steps;
        if (steps < lastStep)
            ++steps;
    }
    font.setPointSizeF(sizeAt(steps));
    return font;
}

} // namespace

PlateCellDelegate::PlateCellDelegate(QString emptyText, QObject* parent)
    : QStyledItemDelegate(parent), m_emptyText(std::move(emptyText))
{}

void PlateCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPalette& palette = option.palette;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // The grid that mirrors the other one's selection shows it as a light tint, so the strong highlight marks only
    // the grid being typed or clicked in.
    const bool mirrored = selected && option.widget && !option.widget->hasFocus();
    const bool highlighted = selected && !mirrored;
    const QString text = index.data().toString();
    QColor background = palette.color(QPalette::Base);
    if (highlighted) {
        background = palette.color(QPalette::Highlight);
    } else if (mirrored) {
        const QColor tint = palette.color(QPalette::Highlight);
        background.setRgbF(0.8f * background.redF() + 0.2f * tint.redF(),
                           0.8f * background.greenF() + 0.2f * tint.greenF(),
                           0.8f * background.blueF() + 0.2f * tint.blueF());
    }
    QColor foreground = highlighted              ? palette.color(QPalette::HighlightedText)
                        : text == m_emptyText    ? QColor(192, 192, 192)
                        : IsSaturationMark(text) ? QColor(192, 0, 0)
                                                 : palette.color(QPalette::Text);
    // A model's warning colours (an implausible absorbance) show unless the cell is highlighted.
    if (!highlighted) {
        if (const QVariant warning = index.data(Qt::BackgroundRole); warning.canConvert<QColor>())
            background = warning.value<QColor>();
        if (const QVariant warning = index.data(Qt::ForegroundRole); warning.canConvert<QColor>())
            foreground = warning.value<QColor>();
    }
    painter->save();
    painter->fillRect(option.rect, background);
    painter->setPen(foreground);
    const QRect textRect = option.rect.adjusted(2, 0, 0, 0);
    const FittedText& fitted = Fitted(text, option.font, textRect.width());
    painter->setFont(fitted.font);
    // Centred as drawText() centres a single line: the text's advance across, the font's height down.
    const QFontMetricsF metrics(fitted.font);
    const QPointF topLeft(textRect.x() + (textRect.width() - fitted.shown.size().width()) / 2,
                          textRect.y() + (textRect.height() - metrics.height()) / 2);
    painter->drawStaticText(topLeft, fitted.shown);
    painter->restore();
}

const PlateCellDelegate::FittedText& PlateCellDelegate::Fitted(const QString& text, const QFont& font, int width) const
{
    constexpr int kMaxFittedTexts = 1024;
    if (width != m_fittedWidth || font != m_fittedFont || m_fitted.size() >= kMaxFittedTexts) {
        m_fitted.clear();
        m_fittedFont = font;
        m_fittedWidth = width;
    }
    auto found = m_fitted.find(text);
    if (found == m_fitted.end()) {
        const QFont fitting = FontFitting(font, text, width - (kCellTextMargin - 2));
        QStaticText shown(QFontMetrics(fitting).elidedText(text, Qt::ElideRight, width));
        shown.setTextFormat(Qt::PlainText);
        shown.prepare(QTransform(), fitting);
        found = m_fitted.insert(text, {fitting, shown});
    }
    return *found;
}

PlateGridView::PlateGridView(PlateGridModel* model, QWidget* parent) : QTableView(parent)
{
    setHorizontalHeader(new CellSizedHeader(Qt::Horizontal, this));
    setVerticalHeader(new CellSizedHeader(Qt::Vertical, this));
    // One cell of the smallest grid until the first resize gives the real size.
    horizontalHeader()->setFixedHeight(kMinCellHeight);
    verticalHeader()->setFixedWidth(kMinCellWidth);
    setModel(model);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        header->setMinimumSectionSize(1);
        header->setDefaultAlignment(Qt::AlignCenter);
    }
    // The corner is the table's own button; it is drawn as a header cell holding "<>".
    m_corner = findChild<QAbstractButton*>();
    if (m_corner)
        m_corner->installEventFilter(this);
    setMinimumSize(13 * kMinCellWidth + 14, 9 * kMinCellHeight + 10);
}

WellRange PlateGridView::Selection() const
{
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty()) {
        const QModelIndex current = currentIndex();
        const int row = current.isValid() ? current.row() : 0;
        const int col = current.isValid() ? current.column() : 0;
        return {col, row, col, row};
    }
    WellRange range{ExperimentRecord::kCols, ExperimentRecord::kRows, -1, -1};
    for (const QItemSelectionRange& part : selection) {
        range.left = std::min(range.left, part.left());
        range.top = std::min(range.top, part.top());
        range.right = std::max(range.right, part.right());
        range.bottom = std::max(range.bottom, part.bottom());
    }
    return range;
}

void PlateGridView::SetSelection(const WellRange& range)
{
    const QModelIndex topLeft = model()->index(range.top, range.left);
    const QModelIndex bottomRight = model()->index(range.bottom, range.right);
    selectionModel()->setCurrentIndex(topLeft, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(topLeft, bottomRight), QItemSelectionModel::ClearAndSelect);
}

void PlateGridView::SetWidestTexts(const QStringList& texts)
{
    m_widestTexts = texts;
    FitCellFont();
}

void PlateGridView::resizeEvent(QResizeEvent* event)
{
    // The event may be the viewport's; the cell sizes follow the size of the whole grid.
    QTableView::resizeEvent(event);
    FitCells();
}

void PlateGridView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitCells();
}

void PlateGridView::FitCells()
{
    const int inner = std::max(13, width() - 14);
    // The row letters need little room; what the header column does not need widens the wells.
    const QFontMetrics metrics = verticalHeader()->fontMetrics();
    const int headerNeed = metrics.horizontalAdvance(QStringLiteral("<>")) + 14;
    m_headerWidth = std::min(inner / 13, headerNeed);
    m_cellWidth = std::max(1, (inner - m_headerWidth) / 12);
    m_cellHeight = std::max(1, (height() - 10) / 9);
    horizontalHeader()->setDefaultSectionSize(m_cellWidth);
    verticalHeader()->setDefaultSectionSize(m_cellHeight);
    horizontalHeader()->setFixedHeight(m_cellHeight);
    verticalHeader()->setFixedWidth(m_headerWidth);
    FitCellFont();
}

void PlateGridView::FitCellFont()
{
    // Resizes come in bursts while the window settles; the fit changes only with the font, the width or the texts.
    if (m_fitWidth == m_cellWidth && m_fitFont == font() && m_fitTexts == m_widestTexts)
        return;
    m_fitWidth = m_cellWidth;
    m_fitFont = font();
    m_fitTexts = m_widestTexts;
    QFont cellFont = font();
    for (const QString& text : std::as_const(m_widestTexts))
        cellFont = FontFitting(cellFont, text, m_cellWidth - kGridLine - kCellTextMargin);
    if (cellFont == m_cellFont)
        return;
    m_cellFont = cellFont;
    viewport()->update();
}

void PlateGridView::initViewItemOption(QStyleOptionViewItem* option) const
{
    QTableView::initViewItemOption(option);
    option->font = m_cellFont;
    option->fontMetrics = QFontMetrics(m_cellFont);
}

bool PlateGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_corner && event->type() == QEvent::Paint) {
        QPainter painter(m_corner);
        QStyleOptionHeader option;
        option.initFrom(m_corner);
        option.rect = m_corner->rect();
        option.text = QStringLiteral("<>");
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.state |= QStyle::State_Enabled;
        style()->drawControl(QStyle::CE_Header, &option, &painter, m_corner);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}
