// The histogram chart: its data, and that it draws inside its picture only, as vectors in a PDF.
#include "ReportFixtures.h"

#include "report/HistogramChart.h"
#include "report/ReportExport.h"
#include "report/ResultReport.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The chart's first series as a bar series. QList::value(0) gives nullptr when the chart has no
// series, and qobject_cast gives nullptr when that series is of another type, so callers check the
// result before using it.
QBarSeries* Series(QChart& chart)
{
    return qobject_cast<QBarSeries*>(chart.series().value(0));
}

// Builds the chart from the MakeHistogram fixture. It checks the title passed in, the hidden
// legend, one bar set that holds the fixture's seven counts in order, the accent colour on bars
// and axis line, and a count axis that starts at zero.
TEST(HistogramChartTest, OneBarPerClassLabelledWithItsUpperEdge)
{
    std::unique_ptr<QChart> chart(CreateHistogramChart(MakeHistogram(), QStringLiteral("OD Distribution Histogram")));
    EXPECT_EQ(chart->title(), "OD Distribution Histogram");
    EXPECT_FALSE(chart->legend()->isVisible());
    QBarSeries* series = Series(*chart);
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 1);
    QBarSet* set = series->barSets().front();
    ASSERT_EQ(set->count(), 7);
    const HistogramData data = MakeHistogram();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(set->at(i), data.bars[i].count);
    EXPECT_EQ(set->color(), ReportAccentColor());
    auto* axisX = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axisX, nullptr);
    // The labels step by 0.35 from 0.05 and drop trailing zeros, so 0.40 reads "0.4".
    EXPECT_EQ(axisX->categories(), QStringList({"0.05", "0.4", "0.75", "1.1", "1.45", "1.8", "2.15"}));
    EXPECT_EQ(axisX->linePen().color(), ReportAccentColor());
    auto* axisY = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
    ASSERT_NE(axisY, nullptr);
    // The axis top only has to reach 12; room above the tallest bar is allowed.
    EXPECT_GE(axisY->max(), 12);
    EXPECT_EQ(axisY->min(), 0);
}

TEST(HistogramChartTest, EqualEdgesAndNoBarsAreDrawable)
{
    // Every edge is 0.5 and all ten wells fall in the first class, so every category label is the
    // same string.
    HistogramData same;
    for (int q = 0; q < 7; ++q)
        same.bars.append({0.5, q == 0 ? 10 : 0});
    std::unique_ptr<QChart> chart(CreateHistogramChart(same, QString()));
    auto* axisX = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    ASSERT_EQ(axisX->count(), 7); // seven categories although all edges read "0.5"
    EXPECT_EQ(Series(*chart)->barSets().front()->count(), 7);

    // Paints the equal-edges data and an empty HistogramData with no bars; the check is only that
    // neither call fails, and no pixels are inspected.
    for (const HistogramData& data : {same, HistogramData()}) {
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        ChartHistogramPainter().Paint(painter, QRectF(0, 0, 400, 200), QSizeF(128.5, 59.0), data, "t");
    }
}

TEST(HistogramChartTest, PaintsItsTargetOpaquelyAndNothingElse)
{
    QImage image(1400, 800, QImage::Format_RGB32);
    // 7874 dots per metre times 0.0254 m per inch is about 200 dpi, the resolution the target
    // rectangle assumes.
    image.setDotsPerMeterX(7874);
    image.setDotsPerMeterY(7874);
    // The black background shows any pixel the painter touches outside its target and any
    // see-through spot inside it.
    image.fill(Qt::black);
    // 128.5 mm / 25.4 × 200 ≈ 1011.8 → 1012 px; 59 mm / 25.4 × 200 ≈ 464.6 → 465 px.
    const QRect target(200, 150, 1012, 465); // 128.5 x 59 mm at 200 dpi
    {
        QPainter painter(&image);
        ChartHistogramPainter().Paint(painter, target, QSizeF(128.5, 59.0), MakeHistogram(), "OD");
    }
    int accent = 0;
    int black = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // QRect::contains includes the edges, so x runs 200..1211 and y runs 150..614.
            const bool inside = target.contains(x, y);
            if (!inside)
                EXPECT_EQ(c, QColor(Qt::black)) << x << "," << y;
            else if (c == ReportAccentColor())
                ++accent;
            else if (c == QColor(Qt::black))
                ++black;
            if (!inside && c != QColor(Qt::black))
                return; // one failure is enough
        }
    }
    // 1012 × 465 / 20 = 23529 pixels, which is 5% of the target.
    EXPECT_GT(accent, target.width() * target.height() / 20); // the bars
    EXPECT_LT(black, target.width() * target.height() / 20);  // opaque: the black below shows nowhere but in text
}

TEST(HistogramChartTest, PdfCarriesTheChartAsVectorsAndText)
{
    // Both checks run the poppler tools, so the test is skipped rather than failed when either one
    // is absent.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdfimages").isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    ResultReport report;
    report.design.recordCount = 3;
    report.rows = MakeRows(3);
    report.histogram = MakeHistogram();
    report.histogramTitle = QStringLiteral("OD Distribution Histogram");
    const RenderedReport rendered = RenderResultReport(report, std::make_shared<ChartHistogramPainter>());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("chart.pdf");
    ASSERT_TRUE(ExportPdf(rendered, pdf));

    QProcess text;
    // The output file "-" makes pdftotext write the extracted text to standard output.
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(words.contains("OD Distribution Histogram")) << words.toStdString();
    // An axis label found as text shows the chart reached the PDF as drawing commands and not as a
    // raster picture.
    EXPECT_TRUE(words.contains("1.45")) << words.toStdString();

    // The logo is the only bitmap.
    QProcess images;
    // pdfimages -list prints two header lines and then one line per image, so three lines mean
    // exactly one bitmap.
    images.start("pdfimages", {"-list", pdf});
    ASSERT_TRUE(images.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
}

} // namespace
