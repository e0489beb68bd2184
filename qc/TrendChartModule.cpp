// The Levey-Jennings chart drawn with Qt Charts, built as a module of its own: Qt Charts and the OpenGL libraries it
// brings are loaded when a chart is first shown or exported, not when the program starts. Texts come from the
// caller, in its language, so the module keeps no dictionary of its own.
#include "qc/TrendChartModule.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <memory>

namespace {

// Colours of the value line and in-control marks, of rule-breaking marks and of invalid plates'
// hollow marks. The mean line uses kMeanColor, and the outermost limit lines share
// kViolationColor.
const QColor kValueColor(0, 0, 128);
const QColor kViolationColor(200, 0, 0);
const QColor kInvalidColor(128, 128, 128);
const QColor kMeanColor(0, 128, 0);

// One kind of horizontal limit line, with name as its legend text. The entry with k of 0 is drawn
// once and takes its legend text from TrendChartTexts::mean; the others are drawn on both sides.
struct LimitLine
{
    int k;
    QColor color;
    Qt::PenStyle style;
    QString name;
};

const QVector<LimitLine>& LimitLines()
{
    static const QVector<LimitLine> lines = {
        {0, kMeanColor, Qt::SolidLine, QString()},
        {1, QColor(150, 150, 150), Qt::DotLine, QStringLiteral("±1 SD")},
        {2, QColor(228, 109, 10), Qt::DashLine, QStringLiteral("±2 SD")},
        {3, kViolationColor, Qt::DashLine, QStringLiteral("±3 SD")},
    };
    return lines;
}

// The x coordinate of a point: the date of its run in milliseconds since the epoch, the unit
// QDateTimeAxis plots in.
qreal TimeOf(const ControlTrend& trend, int point)
{
    return static_cast<qreal>(trend.runs.at(trend.points.at(point).run).date.toMSecsSinceEpoch());
}

// A circle scatter series; a hollow one is filled white and keeps the colour only on its border.
QScatterSeries* Marks(const QString& name, const QColor& color, double size, bool hollow)
{
    auto* series = new QScatterSeries();
    series->setName(name);
    series->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    series->setMarkerSize(size);
    series->setColor(hollow ? QColor(Qt::white) : color);
    series->setBorderColor(color);
    return series;
}

void HideFromLegend(QChart& chart, QAbstractSeries* series)
{
    for (QLegendMarker* marker : chart.legend()->markers(series))
        marker->setVisible(false);
}

// Adds the series, attaches both axes, keeps it out of the legend unless it has a name.
void Add(QChart& chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y)
{
    chart.addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
    if (series->name().isEmpty())
        HideFromLegend(chart, series);
}

// Draws the limit levels of each lot that has limits and at least one point, as horizontal
// segments from that lot's first to its last point date, so each lot's limits show only over its
// own runs. That gives seven segments per lot from the four table entries. low and high are
// widened to every level drawn.
void AddLimitLines(QChart& chart, const ControlTrend& trend, const TrendChartTexts& texts, QAbstractAxis* x,
                   QAbstractAxis* y, double& low, double& high)
{
    bool named = false;
    for (const LotTrend& lot : trend.lots) {
        if (!lot.limits || lot.points.isEmpty())
            continue;
        const qreal from = TimeOf(trend, lot.points.first());
        const qreal to = TimeOf(trend, lot.points.last());
        for (const LimitLine& line : LimitLines()) {
            for (int sign : {1, -1}) {
                if (line.k == 0 && sign < 0)
                    continue;
                const double level = lot.limits->Line(sign * line.k);
                low = std::min(low, level);
                high = std::max(high, level);
                auto* series = new QLineSeries();
                series->replace({QPointF(from, level), QPointF(to, level)});
                series->setPen(QPen(line.color, line.k == 0 ? 1.5 : 1.0, line.style));
                // One legend entry per kind of line, from the first lot that has limits.
                if (!named && sign > 0)
                    series->setName(line.k == 0 ? texts.mean : line.name);
                Add(chart, series, x, y);
            }
        }
        // Set only after a lot that was drawn, so a skipped lot without limits does not use up the
        // legend names.
        named = true;
    }
}

// Builds a chart the caller owns: every value becomes a point on the time axis, valid runs are
// joined by the value line, and marks are split into in-control, rule-breaking and invalid series.
// The unique_ptr frees the chart if anything throws before release; the axes and series added to
// it belong to the chart.
QChart* CreateChart(const ControlTrend& trend, const QString& title, const TrendChartTexts& texts)
{
    auto chart = std::make_unique<QChart>();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(title);
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    chart->legend()->setAlignment(Qt::AlignBottom);

    auto* x = new QDateTimeAxis();
    x->setFormat(QStringLiteral("yyyy-MM-dd"));
    x->setTickCount(7);
    x->setTitleText(texts.date);
    auto* y = new QValueAxis();
    y->setTitleText(QStringLiteral("OD"));
    y->setLabelFormat(QStringLiteral("%.3f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    // low and high start from the first point's value, not from 0, so the y range hugs the data;
    // any tells whether there was a first point.
    double low = 0;
    double high = 0;
    bool any = false;
    QList<QPointF> line;
    QList<QPointF> inControl;
    QList<QPointF> broken;
    QList<QPointF> invalid;
    line.reserve(trend.points.size());
    for (int p = 0; p < trend.points.size(); ++p) {
        const TrendPoint& point = trend.points.at(p);
        const QPointF at(TimeOf(trend, p), point.value);
        low = any ? std::min(low, point.value) : point.value;
        high = any ? std::max(high, point.value) : point.value;
        any = true;
        // A point of an invalid run still widens the y range, but it stays off the value line and
        // out of both other mark series.
        if (!trend.runs.at(point.run).valid) {
            invalid << at;
            continue;
        }
        // Valid points are joined in run order; a non-zero rules value sends the mark to the
        // violation series.
        line << at;
        (point.rules ? broken : inControl) << at;
    }

    // Called before the ranges are set so that low and high also cover the limit levels.
    AddLimitLines(*chart, trend, texts, x, y, low, high);

    auto* values = new QLineSeries();
    values->setName(texts.series);
    values->setPen(QPen(kValueColor, 1.0));
    values->replace(line);
    Add(*chart, values, x, y);
    // This unnamed in-control mark series stays out of the legend.
    auto* marks = Marks(QString(), kValueColor, 6, false);
    marks->replace(inControl);
    Add(*chart, marks, x, y);
    auto* violations = Marks(texts.violations, kViolationColor, 9, false);
    violations->replace(broken);
    Add(*chart, violations, x, y);
    auto* failed = Marks(texts.invalid, kInvalidColor, 8, true);
    failed->replace(invalid);
    Add(*chart, failed, x, y);

    if (any) {
        // Ticks at midnights: whole days from the first plate's day, a tick every step days, at most nine ticks. A
        // single day still gets a span to draw on.
        const QDate firstDay = trend.runs.first().date.date();
        // Example: plates on a first day and on a day 20 days later give days 21, step (21 + 7) /
        // 8 = 3 and intervals 7, so the axis spans 21 days with 8 ticks. A single day gives step
        // 1, one interval and two ticks.
        const qint64 days = firstDay.daysTo(trend.runs.last().date.date()) + 1;
        const qint64 step = (days + 7) / 8;
        const qint64 intervals = (days + step - 1) / step;
        const QDateTime start(firstDay, QTime(0, 0), trend.runs.first().date.timeSpec());
        x->setRange(start, start.addDays(intervals * step));
        x->setTickCount(int(intervals) + 1);
        // At least 0.01 of padding gives a flat series some height. Low 0.2 and high 1.2 give pad
        // 0.05 and a range of 0.15 to 1.25.
        const double pad = std::max((high - low) * 0.05, 0.01);
        y->setRange(low - pad, high + pad);
    } else {
        // With no points, the last day up to now and 0 to 1 keep the axes drawable.
        const QDateTime now = QDateTime::currentDateTime();
        x->setRange(now.addDays(-1), now);
        y->setRange(0, 1);
    }
    return chart.release();
}

// Renders a fresh chart off screen: it is laid out at size, the scene rect matches, and the scene
// is scaled into target ignoring aspect ratio. activate applies the layout at once instead of
// waiting for the event loop, so the render sees it. The scene deletes the chart when it goes out
// of scope. save and restore keep the caller's painter state.
void Paint(QPainter& painter, const QRectF& target, const QSizeF& size, const ControlTrend& trend, const QString& title,
           const TrendChartTexts& texts)
{
    if (size.isEmpty() || target.isEmpty())
        return;
    QGraphicsScene scene;
    QChart* chart = CreateChart(trend, title, texts);
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    chart->layout()->activate();
    scene.setSceneRect(QRectF(QPointF(0, 0), size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(target, Qt::white);
    scene.render(&painter, target, scene.sceneRect(), Qt::IgnoreAspectRatio);
    painter.restore();
}

QWidget* CreateView(QWidget* parent)
{
    auto* view = new QChartView(parent);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// setChart only releases the previous chart, so it is deleted here once the new one is in place.
void ShowChart(QWidget* view, QChart* chart)
{
    auto* chartView = static_cast<QChartView*>(view);
    QChart* old = chartView->chart();
    chartView->setChart(chart);
    delete old;
}

} // namespace

// C linkage keeps the symbol unmangled, so the program can look it up by the name in
// CORVANE_TREND_CHART_ENTRY. The table is static, so the pointer stays valid while the module is
// loaded.
extern "C" Q_DECL_EXPORT const TrendChartFunctions* CorvaneTrendChartFunctions()
{
    static const TrendChartFunctions functions{kTrendChartModuleVersion, CreateChart, Paint, CreateView, ShowChart};
    return &functions;
}
