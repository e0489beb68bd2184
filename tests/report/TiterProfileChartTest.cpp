// The titer-group chart on page 1: drawn by the histogram's painter left of the OD histogram, only with titers.
#include "ReportFixtures.h"

#include "report/HistogramDrawing.h"
#include "report/ResultReport.h"
#include "support/ScriptedServices.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Accent-coloured pixels (the bars) in the chart's area of page 1, rendered at 96 dpi.
int BarPixels(const CalculationResult& rows)
{
    // The report is filled and rendered inside a lambda, so the services, record and filled report
    // are destroyed once it returns and only the rendered pages are kept. The HistogramDrawing
    // passed to RenderResultReport is the painter that draws the chart.
    const RenderedReport rendered = [&] {
        ScriptedServices services;
        ExperimentRecord record(services);
        ResultReport filled;
        FillResultReport(filled, record, rows);
        return RenderResultReport(filled, std::make_shared<HistogramDrawing>());
    }();
    const QSize size = rendered.PagePixelSize(96);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    rendered.PaintPage(painter, 0, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();

    // Millimetres are converted to pixels by treating the page as 210 mm wide. At 96 dpi a page of
    // about 794 px gives about 3.78 px per mm, so the chart's area starts near x 38 px.
    const double pxPerMm = size.width() / 210.0;
    const QRect area(QPointF(10.0 * pxPerMm, 213.1 * pxPerMm).toPoint(),
                     QSizeF(58.5 * pxPerMm, 59.0 * pxPerMm).toSize());
    int count = 0;
    // QRect::bottom() and right() are inclusive, which is why both loops use <=.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts when each channel is within 19 of the accent colour. The comparison
            // yields a bool, which adds 0 or 1.
            count += std::abs(c.red() - 228) < 20 && std::abs(c.green() - 109) < 20 && std::abs(c.blue() - 10) < 20;
        }
    }
    return count;
}

TEST(TiterProfileChartTest, DrawnBesideTheHistogramOnlyWithTiters)
{
    CalculationResult rows = MakeRows(6);
    // Rows made without titers must leave the chart's area free of bars.
    EXPECT_EQ(BarPixels(rows), 0);
    rows.withTiters = true;
    rows.rows[3].titer = 150.0;
    rows.rows[4].titer = 1597.0;
    rows.rows[5].titer = 411.0;
    // With group bounds {396, 1000}, the titers 150, 411 and 1597 fall one into each of the three
    // groups. More than 200 accent pixels then shows that bars were drawn.
    rows.titerSummary = SummariseTiters({{150.0, true, false}, {1597.0, true, true}, {411.0, true, true}}, {396, 1000});
    EXPECT_GT(BarPixels(rows), 200);
}

} // namespace
