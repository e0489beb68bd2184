// The report's standard-curve parts: the picture in the histogram's place (measured by its pixels against the
// histogram's rendering), its axes, the panel beside it with model, parameters and standards, the concentration and
// dilution columns, and the PDF's text.
#include "ReportFixtures.h"

#include "calc/ResultCalculation.h"
#include "calc/StandardCurveFit.h"
#include "lang/Language.h"
#include "report/HistogramDrawing.h"
#include "report/ReportExport.h"
#include "report/ReportStyle.h"
#include "report/ResultReport.h"
#include "report/StandardCurveReport.h"
#include "tests/calc/CurvePlate.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QColor kCurveColor(0, 0, 128);

// The sandwich series 0 ... 50 ng/mL in duplicate.
StandardCurve SandwichCurve(CurveModel model = CurveModel::FourParameter)
{
    // Eight nominal concentrations in ng/mL, each with two OD readings; every level uses the same
    // two wells, A1 and B1.
    const double x[] = {0, 0.5, 1, 2.5, 5, 10, 25, 50};
    const double y[][2] = {{0.0619, 0.0586}, {0.1362, 0.1296}, {0.2356, 0.2294}, {0.5511, 0.5286},
                           {0.9845, 0.9522}, {1.6080, 1.5561}, {2.3606, 2.2351}, {2.6254, 2.5161}};
    QVector<StandardLevel> levels;
    for (int i = 0; i < 8; ++i)
        levels.append({QStringLiteral("STD%1").arg(i + 1),
                       x[i],
                       {QStringLiteral("A1"), QStringLiteral("B1")},
                       {y[i][0], y[i][1]}});
    // The fit is unweighted and its optional curve is dereferenced directly, so every test here
    // depends on the fit succeeding.
    return *FitStandardCurve(levels, model, CurveWeighting::None, QStringLiteral("ng/mL")).curve;
}

QStringList Texts(const RenderedPage& page, const QString& name)
{
    // Texts are collected in the order ItemsNamed returns the items, so a comparison also checks
    // their order.
    QStringList texts;
    for (const PageItem* item : page.ItemsNamed(name))
        texts << item->text;
    return texts;
}

// Three result rows whose cells show their variables' names.
RenderedReport Render(ReportTemplate design, const std::optional<StandardCurve>& curve)
{
    // Three records, and a lookup that answers nothing for every variable, so each cell shows its
    // variable's name and not a value.
    design.recordCount = 3;
    RenderedReport rendered = LayoutReport(design, [](const QString&, int) { return std::nullopt; });
    rendered.histogram = MakeHistogram();
    rendered.histogramTitle = QStringLiteral("OD Distribution Histogram");
    rendered.histogramPainter = std::make_shared<HistogramDrawing>();
    if (curve)
        rendered.standardCurve = std::make_shared<StandardCurvePicture>(
            StandardCurvePictureOf(*curve, {QPointF(3.3, 0.7), QPointF(12.0, 1.75)}));
    return rendered;
}

// Page 1 at 100 dpi.
QImage FirstPage(const RenderedReport& rendered)
{
    QImage image(rendered.PagePixelSize(100), QImage::Format_RGB32);
    // 100 dpi is 100 / 0.0254 ≈ 3937 dots per metre.
    image.setDotsPerMeterX(3937);
    image.setDotsPerMeterY(3937);
    QPainter painter(&image);
    rendered.PaintPage(painter, 0, QRectF(QPointF(0, 0), image.size()));
    return image;
}

// The overlay's picture area on page 1 in pixels at 100 dpi: 10 mm margin, 162 + 41.1 mm down, 59 mm high.
QRect PictureArea(double leftMm, double widthMm)
{
    // About 3.937 px per millimetre; the top edge at 213.1 mm falls near pixel 839 and the 59 mm
    // height covers about 232 px, and toAlignedRect rounds outward to whole pixels.
    const double px = 100 / 25.4;
    return QRectF((10 + leftMm) * px, (10 + 162 + 41.1) * px, widthMm * px, 59 * px).toAlignedRect();
}

int CountPixels(const QImage& image, const QRect& area, const std::function<bool(const QColor&)>& match)
{
    int count = 0;
    // Both loops include QRect's right and bottom edges, which lie one pixel inside left + width
    // and top + height.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += match(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

} // namespace

class StandardCurveReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test starts in English, since chineseTexts switches the language.
    void init() { SetEnglish(true); }

    void otherMethodsKeepTheHistogramAndTheirColumns()
    {
        const RenderedPage page = Render(ResultReportTemplate(), std::nullopt).pages.at(0);
        QCOMPARE(page.ItemsNamed("OdHistogram").size(), 1);
        QVERIFY(page.ItemsNamed("StdCurvePicture").isEmpty());
        QVERIFY(page.ItemsNamed("DilutionHead").isEmpty());
        // Without the curve section the remark column keeps its 51 mm width.
        QCOMPARE(page.ItemsNamed("RemarkCell").first()->rect.width(), 51.0);
    }

    void sectionReplacesTheHistogramAndAddsPanelAndColumns()
    {
        ReportTemplate design = ResultReportTemplate();
        AddStandardCurveSection(design, SandwichCurve());
        // Adding the section twice must give the same layout as adding it once.
        AddStandardCurveSection(design, SandwichCurve()); // a second call changes nothing
        const RenderedPage page = Render(design, SandwichCurve()).pages.at(0);
        QVERIFY(page.ItemsNamed("OdHistogram").isEmpty());
        QCOMPARE(page.ItemsNamed("StdCurvePicture").size(), 1);
        QCOMPARE(page.ItemsNamed("DilutionHead").size(), 1);

        // The fit's values are printed rounded to four significant digits.
        QCOMPARE(Texts(page, "StdCurveFit"), QStringList{"Model 4PL, unweighted, R² = 0.9987"});
        QCOMPARE(Texts(page, "StdCurveParameters"), QStringList{"a = 0.06737  b = 1.301  c = 8.614  d = 2.835"});
        QCOMPARE(Texts(page, "StdHead1"), QStringList{"Nominal\r(ng/mL)"});
        QCOMPARE(Texts(page, "StdHead3"), QStringList{"Back-calc.\r(ng/mL)"});
        // Level 2 (0.5 ng/mL): nominal, mean OD, back-calculated, recovery.
        QCOMPARE(Texts(page, "StdCell1_0"), QStringList{"STD2"});
        QCOMPARE(Texts(page, "StdCell1_1"), QStringList{"0.5000"});
        QCOMPARE(Texts(page, "StdCell1_2"), QStringList{"0.1329"});
        QCOMPARE(Texts(page, "StdCell1_3"), QStringList{"0.4942"});
        QCOMPARE(Texts(page, "StdCell1_4"), QStringList{"98.8%"});
        // The zero standard lies under the fitted lower asymptote: nothing to read back.
        QCOMPARE(Texts(page, "StdCell0_3"), QStringList{"-"});
        QCOMPARE(Texts(page, "StdCell0_4"), QStringList{"-"});
        QCOMPARE(page.ItemsNamed("StdCell7_0").size(), 1);

        QCOMPARE(Texts(page, "ValueHead"), QStringList{"Concentration\r(ng/mL)"});
        QCOMPARE(Texts(page, "ThresholdLabel"), QStringList{"Range"});
        QCOMPARE(Texts(page, "ThresholdValue"), QStringList{"0.5000–50.00 ng/mL"});
        const QRectF remarks = page.ItemsNamed("RemarkHead").first()->rect;
        const QRectF dilution = page.ItemsNamed("DilutionHead").first()->rect;
        // The dilution column lies between the judgment column (with 0.5 mm of slack) and the
        // remark column, and the remark column still ends at 200 mm.
        QVERIFY(dilution.right() <= remarks.left());
        QVERIFY(dilution.left() >= page.ItemsNamed("JudgmentHead").first()->rect.right() - 0.5);
        QCOMPARE(remarks.right(), 200.0);
    }

    void logModelsLeaveTheZeroStandardOutAndSaySo()
    {
        ReportTemplate design = ResultReportTemplate();
        AddStandardCurveSection(design, SandwichCurve(CurveModel::SemiLog));
        const RenderedPage page = Render(design, std::nullopt).pages.at(0);
        // The asterisk marks the standard left out of the log model, and the note item explains
        // it.
        QCOMPARE(Texts(page, "StdCell0_0"), QStringList{"STD1*"});
        QCOMPARE(Texts(page, "StdCell1_0"), QStringList{"STD2"});
        QCOMPARE(page.ItemsNamed("StdCurveNote").size(), 1);
        QVERIFY(Texts(page, "StdCurveParameters").first().startsWith("k0 = "));

        ReportTemplate nodes = ResultReportTemplate();
        AddStandardCurveSection(nodes, SandwichCurve(CurveModel::PointToPoint));
        QCOMPARE(Texts(Render(nodes, std::nullopt).pages.at(0), "StdCurveFit"),
                 QStringList{"Model Point-to-point, R² = 0.9986"});
    }

    void axesAreLogarithmicWhereTheModelIs_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("logConcentration");
        QTest::addColumn<bool>("logResponse");
        QTest::newRow("4PL") << int(CurveModel::FourParameter) << true << false;
        QTest::newRow("linear") << int(CurveModel::Linear) << false << false;
        QTest::newRow("semilog") << int(CurveModel::SemiLog) << true << false;
        QTest::newRow("loglog") << int(CurveModel::LogLog) << true << true;
        QTest::newRow("p2p") << int(CurveModel::PointToPoint) << true << false;
    }

    void axesAreLogarithmicWhereTheModelIs()
    {
        QFETCH(int, model);
        const StandardCurve curve = SandwichCurve(static_cast<CurveModel>(model));
        const CurveAxis x = ConcentrationAxis(curve);
        const CurveAxis y = ResponseAxis(curve);
        QTEST(x.logarithmic, "logConcentration");
        QTEST(y.logarithmic, "logResponse");
        if (x.logarithmic)
            QCOMPARE(x.ticks, (QVector<double>{0.1, 1, 10, 100})); // 0.5 ... 50 in whole decades
        else
            QCOMPARE(x.ticks.constLast(), 50.0);
        // A linear response axis must start at or below the smallest standard OD, 0.0586.
        QVERIFY(y.ticks.constFirst() <= 0.0586 || y.logarithmic);
    }

    void pictureDiffersFromTheHistogramAndDrawsTheCurve()
    {
        ReportTemplate design = ResultReportTemplate();
        // Three renderings of page 1: the histogram without the section, the section with the
        // curve picture, and the section without any picture.
        const QImage histogram = FirstPage(Render(design, std::nullopt));
        AddStandardCurveSection(design, SandwichCurve());
        const QImage curve = FirstPage(Render(design, SandwichCurve()));
        const QImage blank = FirstPage(Render(design, std::nullopt));

        // 190 mm is the full width between the 10 mm margins.
        const QRect area = PictureArea(0, 190);
        int differing = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                differing += histogram.pixel(x, y) != curve.pixel(x, y) ? 1 : 0;
        // More than a tenth of the area must change when the curve picture replaces the histogram.
        QVERIFY2(differing > area.width() * area.height() / 10, qPrintable(QString::number(differing)));

        // The curve's own colour is in the picture, the histogram's bars are not; without a curve the area is white.
        const QRect picture = PictureArea(0, 106);
        // Dark blue pixels, the colour the curve is expected to be drawn in.
        const auto navy = [](const QColor& c) { return c.blue() > 90 && c.red() < 60 && c.green() < 60; };
        QVERIFY(CountPixels(curve, picture, navy) > 200);
        const auto accent = [](const QColor& c) { return c == ReportAccentColor(); };
        // The histogram's bars in the accent colour fill its 128.5 mm picture from 60.5 mm; the
        // curve page may show only a small fraction of that count in the 40 mm next to the curve
        // picture.
        QVERIFY(CountPixels(histogram, PictureArea(60.5, 128.5), accent) >
                10 * CountPixels(curve, PictureArea(60.5, 40), accent) + 1000);
        const auto notWhite = [](const QColor& c) { return c != QColor(Qt::white); };
        // With the section added but no picture given, the picture area stays white.
        QCOMPARE(CountPixels(blank, picture, notWhite), 0);
        QVERIFY(CountPixels(curve, picture, notWhite) > 2000);
    }

    void pdfNamesTheModelAndRSquared()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("poppler-utils are not installed");
        ReportTemplate design = ResultReportTemplate();
        AddStandardCurveSection(design, SandwichCurve());
        QTemporaryDir dir;
        const QString pdf = dir.filePath("curve.pdf");
        // No error string is requested here; the test only needs the file.
        QVERIFY(ExportPdf(Render(design, SandwichCurve()), pdf));
        QProcess text;
        text.start("pdftotext", {pdf, "-"});
        // Only the finish within 30 s is checked; the text checks below fail if pdftotext produced
        // nothing.
        QVERIFY(text.waitForFinished(30000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        for (const char* expected :
             {"Std. curve (4PL)", "R² = 0.9987", "c = 8.614", "Concentration (ng/mL)", "Back-calc.", "98.8%"})
            QVERIFY2(words.contains(QString::fromUtf8(expected)), expected);
    }

    // A calculated plate fills the report: concentrations with their flags, dilutions, the curve with its samples.
    void filledFromTheCalculation()
    {
        CalcFixture f;
        CurvePlate::Lay(f);
        const CalculationResult result = CalculateResults(f.record, f.services);
        QVERIFY(result.IsCompleted());
        ResultReport report;
        FillResultReport(report, f.record, result);
        const RenderedReport rendered = RenderResultReport(report);
        const RenderedPage& page = rendered.pages.at(0);
        // Out-of-range samples show the bound and a flag; the 60.00 row is 6 in the well times the
        // dilution of 10.
        QCOMPARE(Texts(page, "ValueCell"), (QStringList{"", "3.000", "60.00", ">50.00 >ULOQ", "<0.5000 <LLOQ"}));
        QCOMPARE(Texts(page, "DilutionCell"), (QStringList{"", "1", "10", "1", "1"}));
        // The judgment follows the concentration's bounds, not the OD threshold.
        QCOMPARE(Texts(page, "JudgmentCell"), (QStringList{"", "-", "+", "+", "-"})); // the bounds decide
        QCOMPARE(Texts(page, "ValidityValue"), QStringList{""});                      // no validity conditions
        QCOMPARE(Texts(page, "StdCurveFit"), QStringList{"Model 4PL, unweighted, R² = 0.9991"});
        QVERIFY(page.ItemsNamed("OdHistogram").isEmpty());

        // The samples with a concentration sit on the curve at the concentration in their wells; those outside the
        // range have none to sit at.
        QVERIFY(rendered.standardCurve);
        const QVector<QPointF>& samples = rendered.standardCurve->samples;
        // Only the two samples with a concentration inside the range are plotted; the one with
        // 60.00 is placed at 6, the concentration in its well, before dilution.
        QCOMPARE(samples.size(), 2);
        QVERIFY(qAbs(samples[1].x() - 6) < 1e-3);
        QVERIFY(qAbs(samples[1].y() - CurvePlate::Response(6)) < 1e-5);
        QCOMPARE(rendered.standardCurve->title, QStringLiteral("Std. curve (4PL)"));
    }

    void chineseTexts()
    {
        // The language is switched back right after rendering, and init also resets it before
        // every test.
        SetEnglish(false);
        ReportTemplate design = ResultReportTemplate();
        AddStandardCurveSection(design, SandwichCurve());
        const RenderedPage page = Render(design, std::nullopt).pages.at(0);
        SetEnglish(true);
        QCOMPARE(Texts(page, "StdCurveFit"), QStringList{"模型 4PL，不加权，R² = 0.9987"});
        QCOMPARE(Texts(page, "DilutionHead"), QStringList{"稀释倍数"});
        QCOMPARE(Texts(page, "StdHead3"), QStringList{"回算浓度\r(ng/mL)"});
    }
};

QTEST_MAIN(StandardCurveReportTest)
#include "StandardCurveReportTest.moc"
