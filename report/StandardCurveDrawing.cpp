/*
 * Draws the standard-curve chart. ConcentrationAxis and ResponseAxis turn the standards'
 * concentrations and well responses into axis ranges and ticks, and a Plot maps values to
 * positions inside the frame. PaintPicture then draws the title, axes, fitted curve, standard dots
 * and sample crosses in that order, so later marks lie on top. Everything is drawn in the
 * 1/96-inch units that PaintScaledPicture scales to the target.
 */
#include "report/StandardCurveDrawing.h"

#include "base/NumberFormat.h"
#include "report/ReportStyle.h"
#include "report/ScaledPicture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor kAccent = ReportAccentColor();
const QColor kCurveColor(0, 0, 128);
const QColor kSampleColor(0, 128, 96);
const QColor kLeftOutColor(150, 150, 150);
// Sizes from here on are in the picture's 1/96-inch units.
constexpr int kTitlePixels = 14;
constexpr int kLabelPixels = 11;
constexpr double kTick = 4;
constexpr double kDot = 3.2;
constexpr int kCurveSteps = 240;

// Pixel sizes rather than points, so text is sized in picture units and scales with the chart.
QFont ChartFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// 1, 2 or 5 times a power of ten, the smallest such step that divides span into at most `most` parts.
double NiceStep(double span, int most)
{
    // Example: a span of 2 in at most 5 parts gives raw 0.4 and power 0.1; 0.1 and 0.2 are too
    // small, so the step is 0.5.
    const double raw = span / most;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= raw)
            return factor * power;
    return 10 * power;
}

CurveAxis LinearAxis(double low, double high)
{
    CurveAxis axis;
    // An empty or inverted range is widened to one unit, so the step and later divisions by high
    // minus low stay finite.
    if (!(high > low))
        high = low + 1;
    const double step = NiceStep(high - low, 5);
    // Bounds go outward to whole steps: 0 to 2.52 with step 1 becomes 0 to 3, with ticks 0, 1, 2,
    // 3.
    axis.low = std::floor(low / step) * step;
    axis.high = std::ceil(high / step) * step;
    // Half a step of slack keeps the last tick when repeated addition lands just above high;
    // near-zero residue is written as exact 0.
    for (double v = axis.low; v <= axis.high + step / 2; v += step)
        axis.ticks << (std::abs(v) < step / 1e6 ? 0.0 : v);
    return axis;
}

CurveAxis DecadeAxis(double lowest, double highest)
{
    CurveAxis axis;
    axis.logarithmic = true;
    // Bounds are whole decades in log10 units; lowest must be above 0, which callers ensure.
    // Example: 0.5 to 200 gives -1 to 3 and ticks 0.1, 1, 10, 100, 1000.
    axis.low = std::floor(std::log10(lowest));
    axis.high = std::ceil(std::log10(highest));
    // A range inside one exact power (10 to 10) would have no width, so one decade is added.
    if (axis.high <= axis.low)
        axis.high = axis.low + 1;
    for (double d = axis.low; d <= axis.high + 0.5; ++d)
        axis.ticks << std::pow(10.0, d);
    return axis;
}

QString TickText(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    // Decimals are 2 minus the order of magnitude, clamped to 0–8: 0.05 has magnitude -2 and gets
    // 4 decimals, while 250 gets none.
    const int magnitude = static_cast<int>(std::floor(std::log10(std::abs(value)) + 1e-9));
    QString text = FormatFixed(value, std::clamp(-magnitude + 2, 0, 8));
    // Trailing zeros and a bare point are trimmed only where a point exists, so 0.0500 becomes
    // 0.05 while 250 keeps its zero.
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text;
}

// A positive zero slot reserves that many units at the frame's left for zero concentrations; the
// concentration scale starts after it.
class Plot
{
public:
    Plot(const QRectF& area, const CurveAxis& x, const CurveAxis& y, double zeroSlot)
        : m_area(area), m_x(x), m_y(y), m_zeroSlot(zeroSlot)
    {}

    // Device position of a concentration; the zero slot for 0 on a log axis, nothing outside the axis.
    std::optional<double> X(double value) const
    {
        // The zero point sits 30% into the slot, left of the axis break that PaintAxes draws at
        // 70%.
        if (m_x.logarithmic && value <= 0)
            return m_zeroSlot > 0 ? std::optional<double>(m_area.left() + m_zeroSlot * 0.3) : std::nullopt;
        const double u = m_x.logarithmic ? std::log10(value) : value;
        if (u < m_x.low - 1e-9 || u > m_x.high + 1e-9)
            return std::nullopt;
        const double left = m_area.left() + m_zeroSlot;
        return left + (u - m_x.low) / (m_x.high - m_x.low) * (m_area.right() - left);
    }
    std::optional<double> Y(double value) const
    {
        // There is no slot on the response axis: non-positive log responses and non-finite values
        // get no position, and positions grow upward from the frame's bottom.
        if (m_y.logarithmic && value <= 0)
            return std::nullopt;
        const double u = m_y.logarithmic ? std::log10(value) : value;
        if (!std::isfinite(u) || u < m_y.low - 1e-9 || u > m_y.high + 1e-9)
            return std::nullopt;
        return m_area.bottom() - (u - m_y.low) / (m_y.high - m_y.low) * m_area.height();
    }
    std::optional<QPointF> At(double x, double y) const
    {
        const std::optional<double> px = X(x);
        const std::optional<double> py = Y(y);
        if (!px || !py)
            return std::nullopt;
        return QPointF(*px, *py);
    }
    const QRectF& Area() const { return m_area; }
    double ZeroSlot() const { return m_zeroSlot; }

private:
    QRectF m_area;
    CurveAxis m_x;
    CurveAxis m_y;
    double m_zeroSlot;
};

// Response labels are right-aligned between the picture's left edge and the tick, and
// concentration labels are centred in a 60-unit box. Unplaceable ticks are skipped, and a 0 tick
// is added only with a zero slot.
void PaintAxes(QPainter& painter, const Plot& plot, const CurveAxis& x, const CurveAxis& y,
               const QFontMetricsF& metrics)
{
    const QRectF& area = plot.Area();
    painter.setPen(QPen(kAccent, 1));
    painter.drawLine(area.bottomLeft(), area.topLeft());
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    const double height = metrics.height();
    for (double value : y.ticks) {
        const std::optional<double> py = plot.Y(value);
        if (!py)
            continue;
        painter.setPen(QPen(kAccent, 1));
        painter.drawLine(QPointF(area.left() - kTick, *py), QPointF(area.left(), *py));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, *py - height / 2, area.left() - kTick - 2, height),
                         Qt::AlignRight | Qt::AlignVCenter, TickText(value));
    }
    QVector<double> xTicks = x.ticks;
    if (plot.ZeroSlot() > 0)
        xTicks.prepend(0);
    for (double value : xTicks) {
        const std::optional<double> px = plot.X(value);
        if (!px)
            continue;
        painter.setPen(QPen(kAccent, 1));
        painter.drawLine(QPointF(*px, area.bottom()), QPointF(*px, area.bottom() + kTick));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(*px - 30, area.bottom() + kTick + 1, 60, height), Qt::AlignHCenter | Qt::AlignTop,
                         TickText(value));
    }
    if (plot.ZeroSlot() > 0) {
        // The axis breaks between the zero slot and the first decade.
        const double bx = area.left() + plot.ZeroSlot() * 0.7;
        painter.setPen(QPen(kAccent, 1));
        painter.drawLine(QPointF(bx - 3, area.bottom() + 3), QPointF(bx + 1, area.bottom() - 3));
        painter.drawLine(QPointF(bx + 1, area.bottom() + 3), QPointF(bx + 5, area.bottom() - 3));
    }
}

// Samples 241 points evenly in plot units, so evenly per decade on a log axis. A point off the
// axes ends the stroke and the next placed point starts a new one, so the line never bridges a
// gap.
void PaintCurveLine(QPainter& painter, const Plot& plot, const FittedCurve& curve, const CurveAxis& x)
{
    QPainterPath path;
    bool drawing = false;
    for (int i = 0; i <= kCurveSteps; ++i) {
        const double u = x.low + (x.high - x.low) * i / kCurveSteps;
        const double value = x.logarithmic ? std::pow(10.0, u) : u;
        const std::optional<QPointF> point = plot.At(value, curve.Response(value));
        if (!point) {
            drawing = false;
            continue;
        }
        if (drawing)
            path.lineTo(*point);
        else
            path.moveTo(*point);
        drawing = true;
    }
    painter.save();
    // The clip is the frame, widened one unit up and right so strokes along those edges are not
    // cut.
    painter.setClipRect(plot.Area().adjusted(0, -1, 1, 0), Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kCurveColor, 1.5));
    painter.drawPath(path);
    painter.restore();
}

void PaintPoints(QPainter& painter, const Plot& plot, const StandardCurvePicture& picture)
{
    for (const StandardLevelResult& level : picture.curve.standards) {
        // One dot per well response rather than per level mean, so the replicates' spread shows.
        for (int i = 0; i < level.responses.size(); ++i) {
            const std::optional<QPointF> point = plot.At(level.concentration, level.responses[i]);
            if (!point)
                continue;
            // A log-log fit's wells at or below 0 OD, the only ones left out of a level that took part, have no
            // place on its log axis anyway.
            const bool leftOut = level.LeftOut();
            painter.setPen(QPen(leftOut ? kLeftOutColor : kAccent, 1.2));
            painter.setBrush(leftOut ? QBrush(Qt::NoBrush) : QBrush(kAccent));
            painter.drawEllipse(*point, kDot, kDot);
        }
    }
    painter.setPen(QPen(kSampleColor, 1.4));
    for (const QPointF& sample : picture.samples) {
        const std::optional<QPointF> point = plot.At(sample.x(), sample.y());
        if (!point)
            continue;
        painter.drawLine(*point + QPointF(-kDot, -kDot), *point + QPointF(kDot, kDot));
        painter.drawLine(*point + QPointF(-kDot, kDot), *point + QPointF(kDot, -kDot));
    }
}

// The picture in its own units (1/96 inch), `size` wide and high.
void PaintPicture(QPainter& painter, const QSizeF& size, const StandardCurvePicture& picture)
{
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    const QFont titleFont = ChartFont(kTitlePixels, true);
    const QFont labelFont = ChartFont(kLabelPixels);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF labelMetrics(labelFont);

    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    const QRectF titleBox(0, 2, size.width(), titleMetrics.height());
    painter.drawText(titleBox, Qt::AlignHCenter | Qt::AlignTop, picture.title);

    const CurveAxis x = ConcentrationAxis(picture.curve);
    const CurveAxis y = ResponseAxis(picture.curve);
    double widest = 0;
    for (double value : y.ticks)
        widest = std::max(widest, labelMetrics.horizontalAdvance(TickText(value)));
    const double line = labelMetrics.height();
    // Left: the response axis title (turned), tick labels, ticks. Bottom: tick labels and the axis title.
    const QRectF area(QPointF(line + 6 + widest + kTick + 2, titleBox.bottom() + 4 + line / 2),
                      QPointF(size.width() - 10, size.height() - 4 - 2 * line - kTick - 2));
    // A picture too small for its margins keeps only its white ground and title.
    if (area.width() <= 0 || area.height() <= 0)
        return;
    bool zeroStandard = false;
    for (const StandardLevelResult& level : picture.curve.standards)
        zeroStandard = zeroStandard || level.concentration <= 0;
    // The slot is 12% of the frame width, only on a log concentration axis with a standard at or
    // below 0; a linear axis shows 0 in place.
    const Plot plot(area, x, y, x.logarithmic && zeroStandard ? area.width() * 0.12 : 0);

    painter.setFont(labelFont);
    PaintAxes(painter, plot, x, y, labelMetrics);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(area.left(), size.height() - 2 - line, area.width(), line), Qt::AlignCenter,
                     picture.concentrationAxis);
    painter.save();
    // The response title is turned counter-clockwise about a point 4 units in, at the frame's
    // vertical middle, so it reads bottom to top.
    painter.translate(4, area.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-area.height() / 2, 0, area.height(), line), Qt::AlignCenter, QStringLiteral("OD"));
    painter.restore();

    PaintCurveLine(painter, plot, picture.curve.curve, x);
    PaintPoints(painter, plot, picture);
}

} // namespace

CurveAxis ConcentrationAxis(const StandardCurve& curve)
{
    // Every model but the straight line gets a log axis, which skips standards at or below 0
    // because the zero slot shows them. Example: standards 0, 1.5 … 24 give decades 0 to 2 plus
    // the slot.
    const bool logarithmic = curve.model != CurveModel::Linear;
    double lowest = 0;
    double highest = 0;
    bool any = false;
    for (const StandardLevelResult& level : curve.standards) {
        if (logarithmic && level.concentration <= 0)
            continue;
        lowest = any ? std::min(lowest, level.concentration) : level.concentration;
        highest = any ? std::max(highest, level.concentration) : level.concentration;
        any = true;
    }
    // With no usable standard, the fallback is the decade 1 to 10, or 0 to 1.
    if (!any)
        return logarithmic ? DecadeAxis(1, 10) : LinearAxis(0, 1);
    return logarithmic ? DecadeAxis(lowest, highest) : LinearAxis(std::min(0.0, lowest), highest);
}

CurveAxis ResponseAxis(const StandardCurve& curve)
{
    // Only the log-log model puts responses on a log axis, skipping wells at or below 0 there.
    const bool logarithmic = curve.model == CurveModel::LogLog;
    double lowest = 0;
    double highest = 0;
    bool any = false;
    for (const StandardLevelResult& level : curve.standards) {
        for (double y : level.responses) {
            if (logarithmic && y <= 0)
                continue;
            lowest = any ? std::min(lowest, y) : y;
            highest = any ? std::max(highest, y) : y;
            any = true;
        }
    }
    if (!any)
        return logarithmic ? DecadeAxis(0.01, 1) : LinearAxis(0, 1);
    if (logarithmic)
        return DecadeAxis(lowest, highest);
    // 5% headroom keeps the highest well off the frame: 2.4 becomes 2.52, which rounds out to 0–3.
    return LinearAxis(std::min(0.0, lowest), highest * 1.05);
}

void PaintStandardCurve(QPainter& painter, const QRectF& target, const QSizeF& pictureMm,
                        const StandardCurvePicture& picture)
{
    // PaintScaledPicture calls the lambda at most once and before it returns, while picture is
    // still alive.
    PaintScaledPicture(painter, target, pictureMm,
                       [&picture](QPainter& scaled, const QSizeF& size) { PaintPicture(scaled, size, picture); });
}
