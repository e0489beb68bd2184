// The histogram drawn with QPainter: its axes, that it covers its picture and nothing else with bars as tall as
// their counts, and that a PDF carries it as vectors and text.
#include "ReportFixtures.h"

#include "report/HistogramDrawing.h"
#include "report/ReportExport.h"
#include "report/ReportStyle.h"
#include "report/ResultReport.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

HistogramData Bars(std::initializer_list<int> counts, double width = 0.35)
{
    HistogramData data;
    int q = 0;
    for (int count : counts)
        data.bars.append({0.05 + q++ * width, count});
    return data;
}

// The height in pixels of the accent-coloured run that stands on the lowest accent pixel of column x.
int BarHeight(const QImage& image, int x)
{
    int bottom = image.height() - 1;
    while (bottom >= 0 && image.pixelColor(x, bottom) != ReportAccentColor())
        --bottom;
    int top = bottom;
    while (top > 0 && image.pixelColor(x, top - 1) == ReportAccentColor())
        --top;
    return bottom < 0 ? 0 : bottom - top + 1;
}

} // namespace

class HistogramDrawingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countAxisLeavesRoomForTheMarks_data()
    {
        QTest::addColumn<int>("highest");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("step");
        QTest::newRow("no wells") << 0 << 1 << 1;
        QTest::newRow("one") << 1 << 2 << 1;
        QTest::newRow("five") << 5 << 6 << 2;
        QTest::newRow("twelve") << 12 << 15 << 3;
        QTest::newRow("full plate in one class") << 96 << 120 << 24;
    }

    void countAxisLeavesRoomForTheMarks()
    {
        QFETCH(int, highest);
        const HistogramCountAxis axis = CountAxisFor(Bars({0, highest}));
        QTEST(axis.top, "top");
        QTEST(axis.step, "step");
        QCOMPARE(axis.top % axis.step, 0);
    }

    void edgeLabelsKeepUpToThreeDecimals()
    {
        QCOMPARE(HistogramEdgeLabels(MakeHistogram()),
                 QStringList({"0.05", "0.4", "0.75", "1.1", "1.45", "1.8", "2.15"}));
        // All wells with one OD: seven equal edges, seven labels.
        QCOMPARE(HistogramEdgeLabels(Bars({10, 0, 0, 0, 0, 0, 0}, 0.0)), QStringList(7, QStringLiteral("0.05")));
        QCOMPARE(HistogramEdgeLabels(Bars({1, 1}, 1.2346)), QStringList({"0.05", "1.285"}));
    }

    void paintsItsTargetOpaquelyWithBarsAsTallAsTheirCounts_data()
    {
        QTest::addColumn<QVector<int>>("counts");
        QTest::newRow("spread") << QVector<int>{1, 4, 9, 12, 6, 3, 2};
        QTest::newRow("one class") << QVector<int>{96, 0, 0, 0, 0, 0, 0};
        QTest::newRow("no wells") << QVector<int>{};
    }

    void paintsItsTargetOpaquelyWithBarsAsTallAsTheirCounts()
    {
        QFETCH(QVector<int>, counts);
        HistogramData data;
        for (int q = 0; q < counts.size(); ++q)
            data.bars.append({0.05 + q * 0.35, counts[q]});
        QImage image(1400, 800, QImage::Format_RGB32);
        image.setDotsPerMeterX(7874);
        image.setDotsPerMeterY(7874);
        image.fill(Qt::black);
        const QRect target(200, 150, 1012, 465); // 128.5 x 59 mm at 200 dpi
        {
            QPainter painter(&image);
            HistogramDrawing().Paint(painter, target, QSizeF(128.5, 59.0), data, QStringLiteral("OD"));
        }
        int black = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool isBlack = image.pixelColor(x, y) == QColor(Qt::black);
                if (!target.contains(x, y) && !isBlack)
                    QFAIL(qPrintable(QStringLiteral("painted outside its target at %1,%2").arg(x).arg(y)));
                black += target.contains(x, y) && isBlack;
            }
        }
        // Opaque: the black below shows nowhere but in text.
        QVERIFY(black < target.width() * target.height() / 20);

        // The bars stand on one line: a row just above it crosses one accent run per bar that has wells, left to
        // right; each run's height against the tallest is its count against the highest.
        QVector<int> nonEmpty;
        for (int count : counts) {
            if (count > 0)
                nonEmpty << count;
        }
        if (nonEmpty.isEmpty())
            return;
        QVector<int> heights;
        for (int y = target.bottom(); y > target.top() && heights.isEmpty(); --y) {
            for (int x = target.left(); x < target.right(); ++x) {
                if (image.pixelColor(x, y) != ReportAccentColor())
                    continue;
                int end = x;
                while (end < target.right() && image.pixelColor(end, y) == ReportAccentColor())
                    ++end;
                // Ticks are thin and the axis line spans every class; a bar is wide but within its class.
                if (end - x > 20 && end - x < target.width() / 7)
                    heights << BarHeight(image, (x + end) / 2);
                x = end;
            }
        }
        QCOMPARE(heights.size(), nonEmpty.size());
        const int highest = *std::max_element(nonEmpty.begin(), nonEmpty.end());
        const int tallest = *std::max_element(heights.begin(), heights.end());
        QVERIFY(tallest > target.height() / 3);
        for (int i = 0; i < heights.size(); ++i)
            QVERIFY2(std::abs(heights[i] - tallest * nonEmpty[i] / double(highest)) <= 3,
                     qPrintable(QStringLiteral("bar %1: %2 px of %3").arg(i).arg(heights[i]).arg(tallest)));
    }

    void pdfCarriesTheHistogramAsVectorsAndText()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
            QStandardPaths::findExecutable("pdfimages").isEmpty())
            QSKIP("poppler-utils are not installed");
        ResultReport report;
        report.design.recordCount = 3;
        report.result = MakeRows(3);
        report.histogramTitle = QStringLiteral("OD Distribution Histogram");
        const RenderedReport rendered = RenderResultReport(report, std::make_shared<HistogramDrawing>());
        QTemporaryDir dir;
        const QString pdf = dir.filePath("chart.pdf");
        QVERIFY(ExportPdf(rendered, pdf));

        QProcess text;
        text.start("pdftotext", {pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        for (const char* expected : {"OD Distribution Histogram", "1.45", "2.15", "12"})
            QVERIFY2(words.contains(QLatin1String(expected)), expected);

        // The logo is the only bitmap.
        QProcess images;
        images.start("pdfimages", {"-list", pdf});
        QVERIFY(images.waitForFinished(30000));
        const QStringList lines = QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
    }
};

QTEST_MAIN(HistogramDrawingTest)
#include "HistogramDrawingTest.moc"
