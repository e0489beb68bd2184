// Painting and exporting the rendered pages: the PDF's fonts and text positions (read back with poppler's tools),
// the JPEG's pages, and the histogram's place.
#include "ReportFixtures.h"

#include "lang/Language.h"
#include "report/HistogramPainter.h"
#include "report/ReportExport.h"
#include "report/ReportFonts.h"
#include "report/ResultReport.h"
#include "report/TextFitting.h"
#include "support/ScriptedServices.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// 72 points per inch over 25.4 mm per inch, about 2.835 points per millimetre; ReadWords divides
// pdftotext's point coordinates by it so word boxes can be compared with the layout's millimetre
// rectangles.
constexpr double kPointsPerMm = 72.0 / 25.4;
// jpegStacksAllPagesAtItsResolution looks for this colour in the exported JPEG and accepts red and
// green channels within 12 of it, because JPEG compression shifts the exact value.
const QColor kMarker(10, 200, 30);

// Stands in for the chart: a flat colour and one word, so the PDF shows where the histogram went.
class MarkerPainter final : public HistogramPainter
{
public:
    // Records how often it was called, the picture size in millimetres and the bar count, so a
    // test can check that the exporter painted the histogram once and passed on the layout's size;
    // the title argument is ignored.
    void Paint(QPainter& painter, const QRectF& target, const QSizeF& pictureMm, const HistogramData& data,
               const QString&) const override
    {
        ++calls;
        lastSizeMm = pictureMm;
        lastBars = data.bars.size();
        painter.fillRect(target, kMarker);
        painter.setPen(Qt::black);
        painter.drawText(target, Qt::AlignCenter, QStringLiteral("HISTOGRAMAREA"));
    }

    // Mutable so the const Paint can record into them; the test reads them only after the export
    // has returned.
    mutable std::atomic<int> calls{0};
    mutable QSizeF lastSizeMm;
    mutable int lastBars = 0;
};

// One word read back from pdftotext's bounding-box output, its box converted to millimetres so it
// can be compared directly with a PageItem's rect.
struct PdfWord
{
    // Counted from the page tags in pdftotext's output; words before the first page tag would get
    // -1.
    int page; // 0-based
    QRectF mm;
    QString text;
};

// Any failure gives an empty string: a program that cannot start or runs past 30 s makes
// waitForFinished return false, and a non-zero exit code is rejected too, so the caller's text
// checks then fail instead of reading partial output.
QString Run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QVector<PdfWord> ReadWords(const QString& pdf)
{
    // pdftotext -bbox writes XHTML to standard output when the output file is "-".
    const QString html = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // The alternation matches either a page's opening tag or a whole word element, so one pass
    // over the output sees page breaks and words in document order.
    static const QRegularExpression word(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QVector<PdfWord> words;
    int page = -1;
    // A match starting with "<page" only advances the page counter; since it starts at -1, the
    // first page tag makes the following words page 0.
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        const QRectF points(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        QString text = m.captured(5);
        // "&amp;" is replaced last, so an escaped "&amp;lt;" turns into the literal "&lt;" and is
        // not decoded a second time into "<".
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        // Both corners are divided by kPointsPerMm; for example a word at xMin 72 pt starts at 72
        // / 2.835 ≈ 25.4 mm.
        words.append({page, QRectF(points.topLeft() / kPointsPerMm, points.bottomRight() / kPointsPerMm), text});
    }
    return words;
}

int PdfPageCount(const QVector<PdfWord>& words)
{
    // The count is the highest page index among the words plus one, so trailing pages without any
    // text are not counted and an empty list gives 0.
    int pages = 0;
    for (const PdfWord& word : words)
        pages = std::max(pages, word.page + 1);
    return pages;
}

// Whether the first word of the item's text stands on that page with its centre inside the item's box.
bool ShownInPlace(const QVector<PdfWord>& words, int page, const PageItem& item)
{
    // Only the first whitespace-separated word is looked for, because pdftotext splits the item's
    // text into several words; an item with empty text gives an empty string, which any word's
    // text starts with.
    const QString first = item.text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).value(0);
    // Half a millimetre of slack on every side absorbs differences between the layout rectangle
    // and the glyph boxes; for example a rect at (10, 20) of size 50 x 5 becomes (9.5, 19.5) of
    // size 51 x 6.
    const QRectF box = item.rect.adjusted(-0.5, -0.5, 0.5, 0.5);
    for (const PdfWord& word : words) {
        if (word.page == page && word.text.startsWith(first) && box.contains(word.mm.center()))
            return true;
    }
    return false;
}

bool HaveTools()
{
    // All three poppler tools must be found on the search path; every test that reads a PDF back
    // skips when any one is missing.
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

} // namespace

class ReportRenderTest : public QObject
{
    Q_OBJECT

private:
    RenderedReport Render(bool english, int rows, std::shared_ptr<const HistogramPainter> painter)
    {
        // The scope object lives until the function returns, so filling the report and rendering
        // it both happen under the chosen language.
        const LanguageScope language(english);
        ScriptedServices services;
        ExperimentRecord record(services);
        FillKitFields(record);
        if (english)
            record.SetText(ExperimentRecord::KitName, QStringLiteral("Swine Fever Antibody ELISA Kit"));
        ResultReport report;
        FillResultReport(report, record, MakeRows(rows));
        // The painter is moved into the rendered report, so a caller that keeps its own shared_ptr
        // can inspect what the painter recorded during a later export.
        return RenderResultReport(report, std::move(painter));
    }

    // One temporary directory for the output files of every test in this class; initTestCase
    // checks that it was created.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // The dictionary is built once before any test, since the rendered labels are looked up in
        // it.
        BuildDictionary();
        QVERIFY(m_dir.isValid());
    }

    void pdfEmbedsFontsAndShowsTextsInPlace_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("English") << true;
        QTest::newRow("Chinese") << false;
    }

    void pdfEmbedsFontsAndShowsTextsInPlace()
    {
        if (!HaveTools())
            QSKIP("poppler-utils (pdftotext, pdffonts, pdfinfo) are not installed");
        QFETCH(bool, english);
        auto marker = std::make_shared<MarkerPainter>();
        // 93 rows are expected to give exactly three pages, so the checks below cover the first
        // page, a middle page and the last one.
        const RenderedReport report = Render(english, 93, marker);
        QCOMPARE(report.PageCount(), 3);
        const QString pdf = m_dir.filePath(QStringLiteral("report-%1.pdf").arg(english));
        QString error;
        QVERIFY2(ExportPdf(report, pdf, &error), qPrintable(error));
        // Exporting all three pages paints the histogram once, at the 128.5 x 59 mm size of the
        // layout's picture and with the fixture's 7 bars.
        QCOMPARE(marker->calls.load(), 1);
        QCOMPARE(marker->lastSizeMm, QSizeF(128.5, 59.0));
        QCOMPARE(marker->lastBars, 7);

        // Every font embedded.
        const QStringList fonts = Run(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // pdffonts prints two header lines, the column names and a rule, before one line per font;
        // more than two lines means at least one font was listed.
        QVERIFY(fonts.size() > 2);
        // For each font line the regex requires "yes" in the embedded column, then yes or no for
        // subset and unicode, then the object and generation numbers.
        for (const QString& line : fonts.mid(2))
            QVERIFY2(
                line.contains(QRegularExpression(QStringLiteral("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"))),
                qPrintable(line));

        // Document properties.
        const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
        // The title is escaped because it is inserted into the pattern and may contain characters
        // that regexes treat specially.
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Title:\\s+") +
                                                 QRegularExpression::escape(report.title) + QStringLiteral("\\n"))));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Corvane Vet ELISA Calculator\\n"))));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
        // A4 is 595 x 842 points; pdfinfo may print fractional digits, which the optional groups
        // accept.
        QVERIFY(info.contains(
            QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 842(\\.\\d+)? pts \\(A4\\)"))));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("PDF version:\\s+1\\.6"))));

        // Texts where the layout put them: title, heads and values on page 1, rows on every page, footers with
        // date, tester and page number on every page; the histogram on page 1 only.
        const QVector<PdfWord> words = ReadWords(pdf);
        QCOMPARE(PdfPageCount(words), 3);
        // Items that appear once, on page 1 only; each must be found in the PDF inside its own
        // rectangle.
        const QStringList firstPage = {"ReportTitle",   "BasicsCaption", "ProductCodeLabel", "ProductCodeValue",
                                       "KitNameValue",  "ValidityValue", "DispersionValue",  "SampleIdHead",
                                       "AverageOdHead", "ValueHead",     "OdHistogram"};
        for (const QString& name : firstPage) {
            const auto items = report.pages[0].ItemsNamed(name);
            QCOMPARE(items.size(), 1);
            const PageItem item = *items.front();
            PageItem shown = item;
            // The histogram item has no text of its own in the PDF, so the marker's word is
            // searched for in its place.
            if (item.kind == ReportObject::Histogram)
                shown.text = QStringLiteral("HISTOGRAMAREA");
            QVERIFY2(ShownInPlace(words, 0, shown), qPrintable(name + QLatin1String(": ") + shown.text));
        }
        for (int page = 0; page < 3; ++page) {
            for (const char* name : {"TestDateLabel", "TestDateValue", "TesterLabel", "TesterValue", "SampleIdCell",
                                     "WellsCell", "AverageOdCell", "RemarkCell"}) {
                for (const PageItem* item : report.pages[page].ItemsNamed(QLatin1String(name))) {
                    // Empty cells are skipped because there is no word to find for them.
                    if (!item->text.isEmpty())
                        QVERIFY2(ShownInPlace(words, page, *item),
                                 qPrintable(QStringLiteral("page %1 %2: %3").arg(page + 1).arg(name, item->text)));
                }
            }
            // "2 / 3": the page number stands in the right part of the footer.
            const PageItem& pages = *report.pages[page].ItemsNamed(QStringLiteral("PageNumber")).front();
            QVERIFY(ShownInPlace(words, page, pages));
            // The marker word must appear on page 1 and on no other page, which also proves that
            // the histogram is not repeated on later pages.
            const bool histogramShown = std::any_of(words.begin(), words.end(), [&](const PdfWord& w) {
                return w.page == page && w.text == QLatin1String("HISTOGRAMAREA");
            });
            QCOMPARE(histogramShown, page == 0);
        }
    }

    // Remarks are what a lab searches for and copies into its information system: the PDF's text must read back
    // exactly as printed, with no normalisation on the reader's side.
    void pdfTextIsThePrintedText_data()
    {
        QTest::addColumn<QStringList>("remarks");
        QTest::newRow("radical look-alikes") << QStringList{QStringLiteral("羊3号"), QStringLiteral("方法"),
                                                            QStringLiteral("一二三"), QStringLiteral("立禾母")};
        QTest::newRow("spaces and punctuation")
            << QStringList{QStringLiteral("猪场1 第2栏"), QStringLiteral("1–2天"), QStringLiteral("〈猪〉")};
        // Every ideograph the report's font draws with the glyph of a radical, twelve to a remark so each fits its
        // cell. In the radicals' own order: ten or more glyphs in a row whose look-alikes follow one another are
        // written as one run.
        EnsureReportFonts();
        // EnsureReportFonts is called first so that the YaHei family resolves to the report's font
        // and not to a system fallback.
        const QRawFont font =
            QRawFont::fromFont(QFont(QStringLiteral("Microsoft YaHei")), QFontDatabase::SimplifiedChinese);
        QString unified;
        // All code points U+4E00 to U+9FFF, the CJK Unified Ideographs block, are mapped to glyph
        // indexes in one call so each radical's glyph can be searched in the result.
        for (char16_t c = 0x4E00; c <= 0x9FFF; ++c)
            unified += QChar(c);
        const QList<quint32> unifiedGlyphs = font.glyphIndexesForString(unified);
        QStringList ideographs;
        QString chunk;
        // U+2E80 to U+2FDF covers the CJK Radicals Supplement and Kangxi Radicals blocks; for each
        // radical whose glyph some unified ideograph shares, the first such ideograph is taken.
        for (char16_t radical = 0x2E80; radical <= 0x2FDF; ++radical) {
            const QList<quint32> glyph = font.glyphIndexesForString(QString(QChar(radical)));
            // Glyph index 0 is the font's missing glyph, so a radical the font cannot draw is
            // skipped and not matched with every other unmapped character.
            const qsizetype at = glyph.value(0) ? unifiedGlyphs.indexOf(glyph[0]) : -1;
            if (at < 0)
                continue;
            chunk += unified[at];
            if (chunk.size() == 12)
                ideographs << std::exchange(chunk, QString());
        }
        // The remainder after the last full group of twelve is appended as well; it is empty when
        // the count is a multiple of twelve.
        ideographs << chunk;
        // More than 20 remarks means more than about 240 shared glyphs were found, which guards
        // against a font that resolved to something else.
        QVERIFY(ideographs.size() > 20);
        QTest::newRow("every radical's ideograph") << ideographs;
        // Farm and staff names: letters the report's typeface lacks and takes from other fonts. (Right-to-left
        // scripts are checked where the PDF is written: a page laid out in columns reads them back in visual order.)
        QTest::newRow("other scripts") << QStringList{QString::fromUtf16(u"Łódź Řeka"), QString::fromUtf16(u"Şahin ğő"),
                                                      QString::fromUtf16(u"돼지 열병")};
    }

    // A letter typed as its base and a combining accent looks as the precomposed letter does, and reads back as it.
    void decomposedAccentsLookComposed()
    {
        // A one-page report with a single 80 x 20 mm item at 14 pt and nothing else, so two
        // renderings can differ only in the glyphs of the text.
        const auto report = [](const QString& text) {
            RenderedReport rendered;
            RenderedPage page;
            PageItem item;
            item.rect = QRectF(10, 10, 80, 20);
            item.style.fontPoints = 14;
            item.text = text;
            page.items.append(item);
            rendered.pages.append(page);
            return rendered;
        };
        const auto jpeg = [](const RenderedReport& rendered) {
            // The page is painted at 100 dpi onto a white image in memory; no JPEG file is written
            // here.
            QImage image(rendered.PagePixelSize(100), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            rendered.PaintPage(painter, 0, QRectF(QPointF(0, 0), QSizeF(image.size())));
            return image;
        };
        const QString composed = QString::fromUtf16(u"José Müller");
        const RenderedReport decomposed = report(QString::fromUtf16(u"Jose\u0301 Mu\u0308ller"));
        // Pixel-identical images mean that the base letters followed by combining accents are
        // shaped into the same glyphs as the precomposed letters.
        QCOMPARE(jpeg(decomposed), jpeg(report(composed)));
        if (!HaveTools())
            QSKIP("poppler-utils (pdftotext, pdffonts, pdfinfo) are not installed");
        const QString pdf = m_dir.filePath(QStringLiteral("decomposed.pdf"));
        QString error;
        QVERIFY2(ExportPdf(decomposed, pdf, &error), qPrintable(error));
        // trimmed drops the line break and page break that pdftotext adds after the page's text,
        // leaving only the printed name to compare with the precomposed form.
        QCOMPARE(Run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).trimmed(), composed);
    }

    void pdfTextIsThePrintedText()
    {
        if (!HaveTools())
            QSKIP("poppler-utils (pdftotext, pdffonts, pdfinfo) are not installed");
        QFETCH(QStringList, remarks);
        const LanguageScope language(false);
        ScriptedServices services;
        ExperimentRecord record(services);
        FillKitFields(record);
        // The remarks go into the rows after the first three, which keep whatever MakeRows gives
        // them.
        CalculationResult result = MakeRows(3 + remarks.size());
        for (int i = 0; i < remarks.size(); ++i)
            result.rows[3 + i].remark = remarks[i];
        ResultReport report;
        FillResultReport(report, record, result);
        // The data tag names the file, so every data row writes its own PDF.
        const QString pdf = m_dir.filePath(QStringLiteral("text-%1.pdf").arg(QTest::currentDataTag()));
        QString error;
        QVERIFY2(ExportPdf(RenderResultReport(report, nullptr), pdf, &error), qPrintable(error));

        // -layout keeps each printed line together, so a remark can be found as one contiguous
        // substring of a line.
        const QStringList lines =
            Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                .split(QLatin1Char('\n'));
        // The labels are printed text too ("检测方法", "一、基本参数").
        for (const QString& printed :
             remarks + QStringList{QStringLiteral("检测方法"), QStringLiteral("一、基本参数")}) {
            const bool found =
                std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(printed); });
            QVERIFY2(found, qPrintable(printed + QStringLiteral(" not in:\n") + lines.join(QLatin1Char('\n'))));
        }
        // A draft says so on the page and in the document's metadata.
        QVERIFY(lines.join(QLatin1Char('\n')).contains(QStringLiteral("未签发")));
        QVERIFY(Run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf})
                    .contains(QStringLiteral("<pdf:Keywords>未签发</pdf:Keywords>")));
    }

    void jpegStacksAllPagesAtItsResolution()
    {
        auto marker = std::make_shared<MarkerPainter>();
        // 40 English rows are expected to give two pages.
        const RenderedReport report = Render(true, 40, marker);
        QCOMPARE(report.PageCount(), 2);
        const QString path = m_dir.filePath(QStringLiteral("report.jpg"));
        QString error;
        QVERIFY2(ExportJpeg(report, path, &error), qPrintable(error));
        QImage image;
        QVERIFY(image.load(path, "JPEG"));
        // A4 at 200 dpi: 210 / 25.4 x 200 ≈ 1653.5 and 297 / 25.4 x 200 ≈ 2338.6, which become
        // 1654 x 2339 pixels.
        const QSize page = report.PagePixelSize(200);
        QCOMPARE(page, QSize(1654, 2339));
        // The JPEG puts the pages one below the other: one page wide and two page heights tall.
        QCOMPARE(image.size(), QSize(page.width(), 2 * page.height()));
        // 200 dpi is 200 / 0.0254 ≈ 7874 dots per metre; a difference of 1 is allowed for rounding
        // in the file's resolution field.
        QVERIFY(std::abs(image.dotsPerMeterX() - 7874) <= 1);

        // The histogram's middle is the marker colour on page 1 and blank paper at the same place on page 2.
        const QRectF histogramMm = report.pages[0].ItemsNamed(QStringLiteral("OdHistogram")).front()->rect;
        // The histogram's centre is converted from millimetres to pixels at 200 dpi, then moved
        // 100 px (12.7 mm) down, clear of the centred black marker word but still inside the 59 mm
        // high picture.
        const QPoint middle((histogramMm.center() * 200 / 25.4).toPoint() + QPoint(0, 100));
        const QColor onFirst = image.pixelColor(middle);
        QVERIFY2(std::abs(onFirst.green() - kMarker.green()) < 12 && std::abs(onFirst.red() - kMarker.red()) < 12,
                 qPrintable(onFirst.name()));
        // The same point one page height lower lies on page 2, where nothing is drawn at that
        // place, so the paper must be nearly white.
        QVERIFY(image.pixelColor(middle + QPoint(0, page.height())).lightness() > 245);
    }

    void paintingIsRepeatableAndScalesWithThePaper()
    {
        const RenderedReport report = Render(false, 21, std::make_shared<MarkerPainter>());
        // Paints the second page, index 1, at the given resolution onto an image that also reports
        // that resolution; 60 dpi, for example, is 60 / 0.0254 ≈ 2362 dots per metre.
        const auto paint = [&](double dpi) {
            QImage image(report.PagePixelSize(dpi), QImage::Format_RGB32);
            image.setDotsPerMeterX(qRound(dpi / 0.0254));
            image.setDotsPerMeterY(qRound(dpi / 0.0254));
            QPainter painter(&image);
            report.PaintPage(painter, 1, QRectF(QPointF(0, 0), QSizeF(image.size())));
            return image;
        };
        // Two paintings at the same resolution must be pixel-identical.
        QCOMPARE(paint(60), paint(60));
        // The same page at 96 dpi on a device that reports 200 dpi: the paper rectangle, not the device, sets the
        // scale, so the rendering matches the 96 dpi one closely.
        const QImage at96 = paint(96);
        // The same pixel size as the 96 dpi image, but the device reports 200 dpi.
        QImage device200(at96.size(), QImage::Format_RGB32);
        device200.setDotsPerMeterX(7874);
        device200.setDotsPerMeterY(7874);
        {
            QPainter painter(&device200);
            report.PaintPage(painter, 1, QRectF(QPointF(0, 0), QSizeF(device200.size())));
        }
        int differing = 0;
        // Every second pixel on both axes is sampled, about a quarter of the page, and a sample
        // counts when its grey levels differ by more than 64.
        for (int y = 0; y < at96.height(); y += 2) {
            for (int x = 0; x < at96.width(); x += 2)
                differing += std::abs(qGray(at96.pixel(x, y)) - qGray(device200.pixel(x, y))) > 64;
        }
        // Fewer than 1 in 200 sampled pixels may differ; for an A4 page of about 794 x 1123 px at
        // 96 dpi that is roughly 1,100 samples.
        QVERIFY2(differing < at96.width() * at96.height() / 4 / 200, qPrintable(QString::number(differing)));
    }

    // Long texts stay inside their cells: the title shrinks and then wraps, a row cell shrinks and is then cut with
    // "…", a label keeps its own line breaks. Boxes are in millimetres, fonts in points, on a 200 dpi device.
    void fitText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fit");
        QTest::addColumn<QSizeF>("boxMm");
        QTest::addColumn<double>("points");
        QTest::addColumn<double>("floorScale");
        QTest::addColumn<bool>("shrunk");
        QTest::addColumn<bool>("shortened");
        QTest::addColumn<int>("lines");
        // Box sizes in millimetres for the title and for a remark cell.
        const QSizeF title(148.4, 15.9);
        const QSizeF remark(49.9, 4.1);
        const int wrap = static_cast<int>(TextFit::ShrinkThenWrap);
        const int elide = static_cast<int>(TextFit::ShrinkThenElide);
        // Each row gives the text, the fitting mode, the box, the starting size, the smallest
        // fraction of that size allowed, whether the size must drop, whether the text must end in
        // an ellipsis, and the expected line count.
        QTest::newRow("short title") << QStringLiteral("猪瘟病毒抗体检测数据分析报告") << wrap << title << 18.0
                                     << 2.0 / 3 << false << false << 1;
        // With 18 pt and a floor of 2/3, the font may shrink to 12 pt before wrapping or cutting
        // begins.
        QTest::newRow("title shrinks") << QString(28, u'猪') << wrap << title << 18.0 << 2.0 / 3 << true << false << 1;
        QTest::newRow("title wraps at the floor")
            << QString(40, u'猪') << wrap << title << 18.0 << 2.0 / 3 << true << false << 2;
        QTest::newRow("title cut at the floor")
            << QString(300, u'猪') << wrap << title << 18.0 << 2.0 / 3 << true << true << 2;
        // Remarks start at 9 pt and may shrink to 9 x 0.75 = 6.75 pt; past that floor they are cut
        // and never wrapped.
        QTest::newRow("short remark") << QStringLiteral("sow 17") << elide << remark << 9.0 << 0.75 << false << false
                                      << 1;
        QTest::newRow("remark shrinks") << QStringLiteral("sow 17 from pen 4, second bleeding") << elide << remark
                                        << 9.0 << 0.75 << true << false << 1;
        QTest::newRow("remark cut") << QString(120, u'x') << elide << remark << 9.0 << 0.75 << true << true << 1;
        QTest::newRow("remark line breaks become blanks")
            << QStringLiteral("a\r\nb") << elide << remark << 9.0 << 0.75 << false << false << 1;
        // Under plain Wrap a lone carriage return in a label becomes a line break, giving two
        // lines without any shrinking.
        QTest::newRow("label keeps its break") << QStringLiteral("计算值\r(SP)") << static_cast<int>(TextFit::Wrap)
                                               << QSizeF(27.4, 9.5) << 9.0 << 1.0 << false << false << 2;
    }

    void fitText()
    {
        QFETCH(QString, text);
        QFETCH(int, fit);
        QFETCH(QSizeF, boxMm);
        QFETCH(double, points);
        QFETCH(double, floorScale);
        QFETCH(bool, shrunk);
        QFETCH(bool, shortened);
        QFETCH(int, lines);
        EnsureReportFonts();
        // The tiny image serves only as a 200 dpi paint device, so FitText and the metrics measure
        // in 200 dpi pixels.
        QImage device(8, 8, QImage::Format_RGB32);
        device.setDotsPerMeterX(7874);
        device.setDotsPerMeterY(7874);
        QFont font(QStringLiteral("Microsoft YaHei"));
        font.setPointSizeF(points);
        // Millimetres to device pixels at 200 dpi; the title's 148.4 mm becomes 1168.5 px.
        const QSizeF box = boxMm * 200 / 25.4;

        const FittedText fitted = FitText(text, font, box, static_cast<TextFit>(fit), floorScale, &device);
        const QStringList shown = fitted.text.split(QLatin1Char('\n'));
        QCOMPARE(shown.size(), lines);
        QCOMPARE(fitted.font.pointSizeF() < points, shrunk);
        // The fitted size never falls below the start size times the floor; 1e-9 absorbs
        // floating-point error in that product.
        QVERIFY(fitted.font.pointSizeF() >= points * floorScale - 1e-9);
        QCOMPARE(fitted.shortened, shortened);
        // The ellipsis U+2026 must end the text exactly when the fit reports the text as
        // shortened.
        QCOMPARE(fitted.text.endsWith(QChar(0x2026)), shortened);
        const QFontMetricsF metrics(fitted.font, &device);
        for (const QString& line : shown)
            QVERIFY2(metrics.horizontalAdvance(line) <= box.width() + 0.5, qPrintable(line));
        // Text that was not cut must keep every character; line breaks, carriage returns and
        // spaces are removed from both sides first, so added wraps and breaks turned into blanks
        // both pass.
        if (!shortened)
            QCOMPARE(QString(fitted.text).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
                     QString(text).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')));
    }

    // In the PDF, whose text layer keeps even clipped text, every word of a long title and a long remark stands
    // inside its own cell: nothing reaches the neighbouring row or beyond the title's box.
    void longTextsStayInTheirCellsInThePdf()
    {
        if (!HaveTools())
            QSKIP("poppler-utils (pdftotext, pdffonts, pdfinfo) are not installed");
        const LanguageScope language(true);
        ScriptedServices services;
        ExperimentRecord record(services);
        FillKitFields(record);
        QStringList kit;
        QStringList remark;
        // Zero-padded tokens kt01 to kt60 and lr01 to lr60 make each word in the PDF traceable to
        // the kit name or to the remark by its first two letters.
        for (int i = 1; i <= 60; ++i) {
            kit << QStringLiteral("kt%1").arg(i, 2, 10, QLatin1Char('0'));
            remark << QStringLiteral("lr%1").arg(i, 2, 10, QLatin1Char('0'));
        }
        // A kit name of sixty tokens; its words may be found in the title box or in the kit name's
        // cell.
        record.SetText(ExperimentRecord::KitName, kit.join(QLatin1Char(' ')));
        CalculationResult result = MakeRows(8);
        // Only the sixth of the eight rows gets the long remark.
        result.rows[5].remark = remark.join(QLatin1Char(' '));
        ResultReport filled;
        FillResultReport(filled, record, result);
        const RenderedReport report = RenderResultReport(filled);
        const QString pdf = m_dir.filePath(QStringLiteral("long-texts.pdf"));
        QString error;
        QVERIFY2(ExportPdf(report, pdf, &error), qPrintable(error));

        const QRectF titleBox = report.pages[0].ItemsNamed(QStringLiteral("ReportTitle")).front()->rect;
        const QRectF kitBox = report.pages[0].ItemsNamed(QStringLiteral("KitNameValue")).front()->rect;
        // The sixth RemarkCell on page 1 is the cell of the row given the long remark.
        const QRectF remarkBox = report.pages[0].ItemsNamed(QStringLiteral("RemarkCell"))[5]->rect;
        const auto inside = [](const QRectF& box, const QRectF& word) {
            // Here the whole word box must lie inside the cell, with 0.3 mm of slack, which is
            // stricter than the centre test in ShownInPlace.
            return box.adjusted(-0.3, -0.3, 0.3, 0.3).contains(word);
        };
        int kitWords = 0;
        int remarkWords = 0;
        bool cut = false;
        for (const PdfWord& word : ReadWords(pdf)) {
            if (word.text.startsWith(QLatin1String("kt"))) {
                ++kitWords;
                QVERIFY2(inside(titleBox, word.mm) || inside(kitBox, word.mm),
                         qPrintable(QStringLiteral("%1 at %2,%3 %4x%5; title %6,%7 %8x%9")
                                        .arg(word.text)
                                        .arg(word.mm.x())
                                        .arg(word.mm.y())
                                        .arg(word.mm.width())
                                        .arg(word.mm.height())
                                        .arg(titleBox.x())
                                        .arg(titleBox.y())
                                        .arg(titleBox.width())
                                        .arg(titleBox.height())));
            } else if (word.text.startsWith(QLatin1String("lr"))) {
                ++remarkWords;
                QVERIFY2(inside(remarkBox, word.mm), qPrintable(word.text));
            }
            // The cut may fall inside a word ("l…") or just after one ("…"); the text layer reads back as printed.
            if (inside(remarkBox, word.mm) && word.text.endsWith(QChar(0x2026)))
                cut = true;
        }
        // At least one word of each kind must be read back, so an empty text layer cannot pass the
        // checks above.
        QVERIFY(kitWords > 0);
        QVERIFY(remarkWords > 0);
        QVERIFY2(cut, "the long remark ends in an ellipsis");
    }

    void exportsReportFailures()
    {
        const RenderedReport report = Render(true, 3, nullptr);
        // The file would go into folders that do not exist inside the temporary directory, so both
        // exports must fail.
        const QString missing = m_dir.filePath(QStringLiteral("no/such/folder/out"));
        QString error;
        QVERIFY(!ExportPdf(report, missing + QStringLiteral(".pdf"), &error));
        QVERIFY(!error.isEmpty());
        error.clear();
        QVERIFY(!ExportJpeg(report, missing + QStringLiteral(".jpg"), &error));
        QVERIFY(!error.isEmpty());
        // A failed PDF export must leave no file at the requested path.
        QVERIFY(!QFile::exists(missing + QStringLiteral(".pdf")));
    }
};

QTEST_MAIN(ReportRenderTest)
#include "ReportRenderTest.moc"
