/*
 * Paints the OD histogram as vectors and text with QPainter. Paint hands PaintChart to
 * PaintScaledPicture, which calls it with a painter and a size in picture units. PaintChart then
 * draws the background, title, count axis, class labels, bars and count marks in that order.
 * CountAxisFor and HistogramEdgeLabels are also public, so other code can share the axis scale and
 * class labels.
 */
#include "report/HistogramDrawing.h"

#include "base/NumberFormat.h"
#include "report/ReportStyle.h"
#include "report/ScaledPicture.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor kAccent = ReportAccentColor();
const QColor kMarkFill(0, 0, 128);
constexpr int kTitlePixels = 16;
constexpr int kLabelPixels = 13;
// Named classes (the titer groups) stand in a narrower picture: smaller class names keep them apart.
constexpr int kNamedClassPixels = 10;
constexpr double kBarWidth = 0.6; // of a class's width
constexpr double kTick = 4;

QFont ChartFont(int pixels)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(pixels);
    // As in the report's cells: unshaped text keeps its digits readable for PDF text extraction.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

void PaintBackground(QPainter& painter, const QRectF& area)
{
    QLinearGradient background(area.topLeft(), area.bottomRight());
    background.setColorAt(0, QColor(235, 235, 235));
    background.setColorAt(1, Qt::white);
    painter.fillRect(area, background);
}

// The count marks: white text on navy in a white frame, centred above each bar.
void PaintMark(QPainter& painter, const QFontMetricsF& metrics, const QPointF& barTop, const QString& label)
{
    const double width = metrics.horizontalAdvance(label) + 8;
    const double height = metrics.height() + 2;
    const QRectF box(barTop.x() - width / 2, barTop.y() - height - 4, width, height);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(kMarkFill);
    painter.drawRect(box);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, label);
}

// The picture in its own units (1/96 inch), `size` wide and high.
void PaintChart(QPainter& painter, const QSizeF& size, const HistogramData& data, const QString& title)
{
    PaintBackground(painter, QRectF(QPointF(0, 0), size));
    const QFont titleFont = ChartFont(kTitlePixels);
    const QFont labelFont = ChartFont(kLabelPixels);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF labelMetrics(labelFont);

    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    const QRectF titleBox(0, 4, size.width(), titleMetrics.height());
    painter.drawText(titleBox, Qt::AlignHCenter | Qt::AlignTop, title);

    const HistogramCountAxis axis = CountAxisFor(data);
    double widestCount = 0;
    for (int count = 0; count <= axis.top; count += axis.step)
        widestCount = std::max(widestCount, labelMetrics.horizontalAdvance(QString::number(count)));
    const double labelHeight = labelMetrics.height();
    // The left margin fits the widest count label plus its tick. The top leaves half a label
    // height so the label at axis.top is not clipped. The bottom fits the tick and one row of
    // class labels.
    const QRectF plot(QPointF(8 + widestCount + kTick + 2, titleBox.bottom() + 6 + labelHeight / 2),
                      QPointF(size.width() - 12, size.height() - 4 - labelHeight - kTick - 2));
    // A picture too small for a plot keeps only its background and title.
    if (plot.width() <= 0 || plot.height() <= 0)
        return;

    painter.setFont(labelFont);
    painter.setPen(QPen(kAccent, 1));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    // Maps count 0 to the plot's bottom and axis.top to its top. CountAxisFor never returns a top
    // below 1, so the division is never by zero.
    const auto yOf = [&](double count) { return plot.bottom() - count / axis.top * plot.height(); };
    for (int count = 0; count <= axis.top; count += axis.step) {
        const double y = yOf(count);
        painter.setPen(QPen(kAccent, 1));
        painter.drawLine(QPointF(plot.left() - kTick, y), QPointF(plot.left(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, y - labelHeight / 2, plot.left() - kTick - 2, labelHeight),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(count));
    }

    const int classes = static_cast<int>(data.bars.size());
    if (classes == 0)
        return;
    const double classWidth = plot.width() / classes;
    const QStringList edges = HistogramEdgeLabels(data);
    // Uses the same test as HistogramEdgeLabels, so the smaller font is used exactly when the
    // class names replace the numeric edges.
    const bool named = data.labels.size() == data.bars.size();
    painter.setFont(named ? ChartFont(kNamedClassPixels) : labelFont);
    for (int i = 0; i < classes; ++i) {
        const double left = plot.left() + i * classWidth;
        painter.setPen(QPen(kAccent, 1));
        painter.drawLine(QPointF(left + classWidth, plot.bottom()), QPointF(left + classWidth, plot.bottom() + kTick));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(left, plot.bottom() + kTick + 2, classWidth, labelHeight), Qt::AlignCenter, edges[i]);
        const double top = yOf(data.bars[i].count);
        // The bar is centred in its class. With a class width of 50, the bar runs from left + 10
        // to left + 40.
        const QRectF bar(QPointF(left + classWidth * (1 - kBarWidth) / 2, top),
                         QPointF(left + classWidth * (1 + kBarWidth) / 2, plot.bottom()));
        painter.fillRect(bar, kAccent);
    }
    // Marks last: a tall neighbour must not cover them.
    painter.setFont(labelFont);
    for (int i = 0; i < classes; ++i)
        PaintMark(painter, labelMetrics, QPointF(plot.left() + (i + 0.5) * classWidth, yOf(data.bars[i].count)),
                  data.bars[i].Label());
}

} // namespace

QStringList HistogramEdgeLabels(const HistogramData& data)
{
    if (data.labels.size() == data.bars.size())
        return data.labels;
    QStringList labels;
    for (const HistogramBar& bar : data.bars) {
        QString text = FormatFixed(bar.x, 3);
        // Trims only after a decimal point, so "1.000" becomes "1." and then "1", and "0.250"
        // becomes "0.25". A label without a point, such as "100", keeps its zeros.
        while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
            text.chop(1);
        labels << text;
    }
    return labels;
}

HistogramCountAxis CountAxisFor(const HistogramData& data)
{
    int highest = 0;
    for (const HistogramBar& bar : data.bars)
        highest = std::max(highest, bar.count);
    // Adds 20% above the tallest bar for its mark. If the highest count is 7, room is ceil(8.4) =
    // 9, step is ceil(1.8) = 2, and top is rounded up to 10. With no bars or only zeros, room,
    // step and top are all 1.
    const int room = std::max(1, static_cast<int>(std::ceil(highest * 1.2)));
    HistogramCountAxis axis;
    axis.step = std::max(1, static_cast<int>(std::ceil(room / 5.0)));
    axis.top = (room + axis.step - 1) / axis.step * axis.step;
    return axis;
}

void HistogramDrawing::Paint(QPainter& painter, const QRectF& target, const QSizeF& pictureMm,
                             const HistogramData& data, const QString& title) const
{
    PaintScaledPicture(painter, target, pictureMm,
                       [&](QPainter& scaled, const QSizeF& size) { PaintChart(scaled, size, data, title); });
}
