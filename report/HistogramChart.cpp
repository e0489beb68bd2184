#include "report/HistogramChart.h"

#include "experiment/NumberFormat.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QColor kAccent(228, 109, 10);
const QColor kMarkFill(0, 0, 128);
constexpr int kTitlePixels = 16;
constexpr int kLabelPixels = 13;
constexpr double kMmPerInch = 25.4;

QFont ChartFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    // As in the report's cells: unshaped text keeps its digits readable for PDF text extraction.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// An X value as the axis shows it: up to three decimals, no trailing zeros.
QString EdgeText(double x)
{
    QString text = FormatFixed(x, 3);
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text;
}

void StyleAxis(QAbstractAxis* axis)
{
    axis->setLinePen(QPen(kAccent, 1));
    axis->setLabelsFont(ChartFont(kLabelPixels));
    axis->setLabelsColor(Qt::black);
    axis->setGridLineVisible(false);
    axis->setMinorGridLineVisible(false);
}

// The count marks: white text on navy in a white frame, centred above each bar.
void PaintMarks(QPainter& painter, QChart& chart, QBarSeries* series, const HistogramData& data)
{
    const QFont font = ChartFont(kLabelPixels);
    const QFontMetricsF metrics(font, painter.device());
    painter.setFont(font);
    for (int i = 0; i < data.bars.size(); ++i) {
        const QString label = data.bars[i].Label();
        const QPointF top = chart.mapToPosition(QPointF(i, data.bars[i].count), series);
        const double width = metrics.horizontalAdvance(label) + 8;
        const double height = metrics.height() + 2;
        const QRectF box(top.x() - width / 2, top.y() - height - 4, width, height);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(kMarkFill);
        painter.drawRect(box);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, label);
    }
}

} // namespace

QChart* CreateHistogramChart(const HistogramData& data, const QString& title)
{
    auto chart = std::make_unique<QChart>();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(title);
    chart->setTitleFont(ChartFont(kTitlePixels));
    chart->setTitleBrush(Qt::black);
    chart->legend()->hide();
    chart->setDropShadowEnabled(false);
    chart->setBackgroundRoundness(0);
    // The background fills the whole picture; the default inset would leave a white border inside it.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setMargins(QMargins(8, 4, 12, 4));
    chart->setBackgroundPen(Qt::NoPen);
    QLinearGradient background(0, 0, 1, 1);
    background.setCoordinateMode(QGradient::ObjectMode);
    background.setColorAt(0, QColor(235, 235, 235));
    background.setColorAt(1, Qt::white);
    chart->setBackgroundBrush(background);

    auto* set = new QBarSet(QString());
    set->setColor(kAccent);
    set->setBorderColor(kAccent);
    QStringList categories;
    int highest = 0;
    for (const HistogramBar& bar : data.bars) {
        *set << bar.count;
        highest = std::max(highest, bar.count);
        QString category = EdgeText(bar.x);
        // Equal edges (all wells with one OD) must still name seven categories; an invisible mark keeps them apart.
        while (categories.contains(category))
            category += QChar(0x200B);
        categories << category;
    }
    auto* series = new QBarSeries();
    series->append(set);
    series->setBarWidth(0.6);
    chart->addSeries(series);

    auto* axisX = new QBarCategoryAxis();
    axisX->append(categories);
    StyleAxis(axisX);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);

    auto* axisY = new QValueAxis();
    // Head room above the tallest bar for its mark; whole counts only.
    const int top = std::max(1, static_cast<int>(std::ceil(highest * 1.2)));
    axisY->setRange(0, top);
    axisY->setLabelFormat(QStringLiteral("%d"));
    axisY->setTickType(QValueAxis::TicksDynamic);
    axisY->setTickAnchor(0);
    axisY->setTickInterval(std::max(1, static_cast<int>(std::ceil(top / 5.0))));
    axisY->setMinorTickCount(0);
    StyleAxis(axisY);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    return chart.release();
}

void ChartHistogramPainter::Paint(QPainter& painter, const QRectF& target, const QSizeF& pictureMm,
                                  const HistogramData& data, const QString& title) const
{
    // The picture's size in 1/96-inch units, rounded to whole units, is the chart's own size.
    const QSizeF size(std::round(pictureMm.width() / kMmPerInch * 96.0),
                      std::round(pictureMm.height() / kMmPerInch * 96.0));
    if (size.isEmpty() || target.isEmpty())
        return;

    QGraphicsScene scene;
    QChart* chart = CreateHistogramChart(data, title);
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), size));
    // Lay the chart out synchronously: no event processing while painting, which may run inside a paint event.
    chart->layout()->activate();
    scene.setSceneRect(QRectF(QPointF(0, 0), size));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(target, Qt::white);
    scene.render(&painter, target, scene.sceneRect(), Qt::IgnoreAspectRatio);
    painter.translate(target.topLeft());
    painter.scale(target.width() / size.width(), target.height() / size.height());
    auto* series = static_cast<QBarSeries*>(chart->series().value(0));
    if (series && !data.IsEmpty())
        PaintMarks(painter, *chart, series, data);
    painter.restore();
}
