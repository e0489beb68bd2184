/*
 * Qt Test checks of the PDF writer: how numbers are written into content streams, the TrueType
 * font builder read back through QRawFont, a painted scene rasterised by pdftoppm and compared
 * block by block with the same scene painted on a QImage, text extracted back by pdftotext, and
 * XMP packets parsed by QXmlStreamReader. The rendering and extraction tests write the bytes from
 * PdfPaintDevice::Finish into a temporary directory and run the external tool on them, skipping
 * when the tool is not on the PATH. Every test that draws or measures the report typeface calls
 * UseReportTypeface first, so that family name resolves to an installed CJK font.
 */
#include "pdf/PdfDocumentWriter.h"
#include "pdf/PdfPaintDevice.h"
#include "pdf/TrueTypeSubset.h"
#include "pdf/XmpPacket.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <QTest>

#include <cmath>
#include <string_view>

namespace {

// Resolution the paint device is given for its pixel size. The rendering test reads pages back at
// 50 DPI, so it scales its own painting by 50 / 200 = 0.25 to match.
constexpr int kDpi = 200;

// The report's typeface, "Microsoft YaHei", resolved to a Simplified Chinese font the way the program does at start.
void UseReportTypeface()
{
    // When the named family is installed it is used as is; otherwise Qt tries these substitutes in
    // list order.
    const QStringList substitutes = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), substitutes);
}

// Raw font of the report typeface at 40 pixels. Callers must check isValid, because none of the
// substitutes may be installed.
QRawFont ReportFace(bool bold)
{
    UseReportTypeface();
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setBold(bold);
    font.setPixelSize(40);
    return QRawFont::fromFont(font);
}

} // namespace

// Each *_data slot fills the table that its namesake reads with QFETCH, one run of the test per
// row.
class PdfWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void numbersAsContentWritesThem_data();
    void numbersAsContentWritesThem();
    void fontEngineReadsBackEveryGlyph();
    void readerDrawsWhatTheImageShows();
    void readerReadsTheTextDrawn_data();
    void readerReadsTheTextDrawn();
    void xmpStaysWellFormedWithAnyText_data();
    void xmpStaysWellFormedWithAnyText();
};

// The rows pin AppendPdfNumber's rules: rounding at the given decimal, trailing zeros and a bare
// point dropped, a negative that rounds to zero written as plain 0, large values written in full
// without an exponent, and NaN written as 0.
void PdfWriterTest::numbersAsContentWritesThem_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("zero") << 0.0 << 3 << QByteArray("0");
    QTest::newRow("negative rounding to zero") << -0.0004 << 3 << QByteArray("0");
    QTest::newRow("trailing zeros dropped") << 1.5 << 3 << QByteArray("1.5");
    QTest::newRow("leading zero kept") << 0.05 << 3 << QByteArray("0.05");
    QTest::newRow("rounded at the last decimal") << 1234.5678 << 3 << QByteArray("1234.568");
    // 9.9996 rounds to 10.000 at three decimals, then the trailing zeros and the point go, which
    // leaves "10".
    QTest::newRow("rounding carries into the integer") << 9.9996 << 3 << QByteArray("10");
    // -2.25 is exact in binary, so this row pins that a half rounds away from zero: -2.3, not
    // -2.2.
    QTest::newRow("negative") << -2.25 << 1 << QByteArray("-2.3");
    QTest::newRow("no decimals") << 841.89 << 0 << QByteArray("842");
    QTest::newRow("six decimals") << -0.360000 << 6 << QByteArray("-0.36");
    QTest::newRow("beyond the integer range") << 1e17 << 3 << QByteArray("100000000000000000");
    QTest::newRow("not a number") << std::nan("") << 3 << QByteArray("0");
}

void PdfWriterTest::numbersAsContentWritesThem()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QByteArray, written);
    // The prefix shows that the number is appended after what the buffer already holds, not
    // written over it.
    QByteArray out = "x ";
    AppendPdfNumber(out, value, decimals);
    QCOMPARE(out, "x " + written);
}

// A font program made of some Latin, Chinese and empty glyphs, read back by the font engine: every glyph keeps its
// advance and its ink within a font unit or two of the source outline (curves become quadratic ones).
void PdfWriterTest::fontEngineReadsBackEveryGlyph()
{
    for (bool bold : {false, true}) {
        QRawFont design = ReportFace(bold);
        QVERIFY(design.isValid());
        // With the pixel size equal to units per em, outlines and advances come out in font units,
        // the units the builder takes.
        const int unitsPerEm = qRound(design.unitsPerEm());
        design.setPixelSize(unitsPerEm);
        const QList<quint32> source = design.glyphIndexesForString(QStringLiteral("Ag 0.1%猪瘟抗体，栏"));
        // Glyph 0 of the built font is this empty glyph, so source glyph i becomes glyph i + 1, as
        // the check loop below assumes.
        QVector<TrueTypeGlyph> glyphs{TrueTypeGlyph()};
        for (quint32 glyph : source) {
            QPointF advance;
            // UseDesignMetrics gives the unhinted advance. It is rounded to whole font units for
            // the builder.
            design.advancesForGlyphIndexes(&glyph, &advance, 1, QRawFont::UseDesignMetrics);
            glyphs.append(TrueTypeGlyphFromOutline(design.pathForGlyph(glyph), qRound(advance.x())));
        }
        TrueTypeFontMetrics metrics;
        metrics.unitsPerEm = unitsPerEm;
        metrics.ascent = qRound(design.ascent());
        metrics.descent = qRound(design.descent());
        // The built font is loaded at a pixel size of units per em, so its measurements compare
        // directly with the design font's.
        const QRawFont subset(BuildTrueTypeFont(glyphs, metrics), unitsPerEm);
        QVERIFY2(subset.isValid(), bold ? "bold" : "regular");
        for (int i = 0; i < source.size(); ++i) {
            const quint32 copy = i + 1;
            QPointF advance;
            subset.advancesForGlyphIndexes(&copy, &advance, 1, QRawFont::UseDesignMetrics);
            QCOMPARE(qRound(advance.x()), glyphs[copy].advance);
            const QRectF want = design.pathForGlyph(source[i]).boundingRect();
            const QRectF got = subset.pathForGlyph(copy).boundingRect();
            const QString where = QStringLiteral("glyph %1: %2 against %3")
                                      .arg(i)
                                      .arg(QString::number(got.left()) + ',' + QString::number(got.top()) + ' ' +
                                           QString::number(got.right()) + ',' + QString::number(got.bottom()))
                                      .arg(QString::number(want.left()) + ',' + QString::number(want.top()) + ' ' +
                                           QString::number(want.right()) + ',' + QString::number(want.bottom()));
            // Each edge of the ink box may move by at most 2 units. This allows for the
            // cubic-to-quadratic conversion and the rounding of points to whole units.
            QVERIFY2(std::abs(got.left() - want.left()) <= 2 && std::abs(got.top() - want.top()) <= 2 &&
                         std::abs(got.right() - want.right()) <= 2 && std::abs(got.bottom() - want.bottom()) <= 2,
                     qPrintable(where));
        }
    }
}

namespace {

// A scene with what reports draw: text in both scripts, bold, turned and clipped; frames, a gradient, dashes, a
// curve, transparent fill and an image with an alpha channel, under a scale.
void PaintScene(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(0, 0, 1000, 700), Qt::white);
    QLinearGradient gradient(QPointF(50, 50), QPointF(450, 250));
    gradient.setColorAt(0, QColor(20, 60, 160));
    gradient.setColorAt(1, Qt::white);
    painter.fillRect(QRectF(50, 50, 400, 200), gradient);
    painter.setPen(QPen(QColor(230, 110, 10), 6, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(QPointF(500, 60), QPointF(950, 60));
    painter.setPen(QPen(Qt::black, 4, Qt::DashLine));
    painter.drawLine(QPointF(500, 120), QPointF(950, 120));
    painter.setPen(QPen(Qt::darkGreen, 5));
    painter.setBrush(QColor(255, 0, 0, 128));
    painter.drawEllipse(QPointF(700, 220), 80, 60);
    QPainterPath curve(QPointF(500, 400));
    curve.cubicTo(QPointF(600, 250), QPointF(800, 550), QPointF(950, 300));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(curve);

    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(48);
    // PreferNoShaping lets Qt skip shaping where the script allows, so glyphs map one to one to
    // the characters drawn.
    font.setStyleStrategy(QFont::PreferNoShaping);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(50, 300, 420, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("猪瘟 S12 0.2139"));
    font.setBold(true);
    painter.setFont(font);
    // The save and restore pair limits the clip to the clipped text, so later drawing is not cut.
    painter.save();
    painter.setClipRect(QRectF(50, 380, 200, 70));
    painter.drawText(QRectF(50, 380, 420, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Clipped 抗体"));
    painter.restore();
    painter.save();
    // The turned and scaled text checks that text drawn under a rotation and a non-unit scale
    // lands where the image shows it.
    painter.translate(40, 650);
    painter.rotate(-90);
    painter.scale(1.5, 1.5);
    painter.drawText(QPointF(0, 0), QStringLiteral("OD"));
    painter.restore();

    // The image is red in its top 10 rows and blue below. Its first 5 columns are then made fully
    // transparent.
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 200, 255));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixelColor(x, y, QColor(200, 0, 0, 255));
    // A transparent band, as wide as one compared block on the page.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixelColor(x, y, Qt::transparent);
    // 40 × 20 pixels stretched to 320 × 160 makes each source pixel 8 × 8 units. The 5-pixel band
    // is then 40 units wide, or 10 pixels after the 0.25 read scale, which is exactly one kBlock.
    painter.drawImage(QRectF(600, 450, 320, 160), image);
}

// Decodes a rendered page file. A missing or unreadable file gives a null image, which the callers
// check.
QImage PageImage(const QString& fileName)
{
    return QImage(fileName).convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The same scene painted on an image and written as PDF and drawn by a PDF reader: both agree within the
// antialiasing of edges, in every region of the page.
void PdfWriterTest::readerDrawsWhatTheImageShows()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm is not installed");
    UseReportTypeface();
    // A4 with no margins, so the full-page rectangle in points and in pixels covers the whole
    // sheet.
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    const QSize pixels = layout.fullRectPixels(kDpi).size();
    QByteArray pdf;
    {
        // The device is given the page size both in points and in pixels at kDpi. The scene's
        // coordinates, such as the 1000 × 700 background, are therefore in those device pixels.
        PdfPaintDevice device(layout.fullRectPoints().size(), pixels, kDpi);
        QPainter painter(&device);
        PaintScene(painter);
        // The black square drawn after NewPage belongs on a second page. The check for page-2.png
        // shows that the page was started.
        device.NewPage();
        painter.fillRect(QRectF(0, 0, 100, 100), Qt::black);
        painter.end();
        // Finish is called after painter.end() and returns the whole document.
        pdf = device.Finish();
    }
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("scene.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    constexpr int kReadDpi = 50;
    QProcess reader;
    // pdftoppm names its output from the prefix given, with one file per page: page-1.png,
    // page-2.png and so on.
    reader.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kReadDpi), QStringLiteral("-png"),
                                              file.fileName(), dir.filePath(QStringLiteral("page"))});
    // waitForFinished returns false when the 60-second limit passes first.
    QVERIFY(reader.waitForFinished(60000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    const QImage read = PageImage(dir.filePath(QStringLiteral("page-1.png")));
    QVERIFY(!read.isNull());
    QVERIFY2(!PageImage(dir.filePath(QStringLiteral("page-2.png"))).isNull(), "the second page");

    // The reference is painted at the read page's size, with the 0.25 scale applied, on white as
    // the page is.
    QImage painted(read.size(), QImage::Format_RGB32);
    painted.fill(Qt::white);
    {
        QPainter painter(&painted);
        painter.scale(static_cast<double>(kReadDpi) / kDpi, static_cast<double>(kReadDpi) / kDpi);
        PaintScene(painter);
    }

    // Blocks of 10 × 10 pixels, each colour channel: a missing, moved or mis-coloured shape changes a block by far
    // more than antialiased edges do, or an image's edge, which a reader rounds out to whole pixels.
    constexpr int kBlock = 10;
    int worst = 0;
    QPoint worstBlock;
    // Only rows above 200 are compared. The scene spans 700 units, which is 175 pixels after the
    // scale, so the rest of the page is white in both images.
    for (int by = 0; by + kBlock <= read.height() && by < 200; by += kBlock) {
        for (int bx = 0; bx + kBlock <= read.width(); bx += kBlock) {
            // The shifts 0, 8 and 16 pick the blue, green and red byte of a QRgb.
            for (int shift : {0, 8, 16}) {
                int sumRead = 0, sumPainted = 0;
                for (int y = by; y < by + kBlock; ++y) {
                    const auto* readLine = reinterpret_cast<const QRgb*>(read.constScanLine(y));
                    const auto* paintedLine = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
                    for (int x = bx; x < bx + kBlock; ++x) {
                        sumRead += (readLine[x] >> shift) & 0xFF;
                        sumPainted += (paintedLine[x] >> shift) & 0xFF;
                    }
                }
                // This is the mean difference of one channel per pixel, from 0 to 255. For
                // example, a read block whose sum is 4000 below the painted one gives 4000 / 100 =
                // 40, which fails.
                const int difference = std::abs(sumRead - sumPainted) / (kBlock * kBlock);
                if (difference > worst) {
                    worst = difference;
                    worstBlock = QPoint(bx, by);
                }
            }
        }
    }
    // The test fails at a mean of 40 levels or more, and the message names the worst block and
    // channel difference found.
    QVERIFY2(worst < 40, qPrintable(QStringLiteral("the block at %1, %2 differs by %3 levels of a colour on average")
                                        .arg(worstBlock.x())
                                        .arg(worstBlock.y())
                                        .arg(worst)));
}

void PdfWriterTest::readerReadsTheTextDrawn_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text");
    // 羊 and 方 share their glyphs with Kangxi radicals in Noto Sans CJK: each must come back as drawn.
    QTest::newRow("the report's typeface")
        << QStringLiteral("Microsoft YaHei") << false << QStringLiteral("猪瘟 S12 0.2139 羊方");
    QTest::newRow("Chinese in a Latin typeface")
        << QStringLiteral("DejaVu Sans") << false << QStringLiteral("检测日期 KIT-7 羊方，均值");
    QTest::newRow("bold, Chinese first") << QStringLiteral("DejaVu Sans") << true
                                         << QStringLiteral("质控趋势 OD ±2 SD");
    // Texts Qt shapes or takes from fallback fonts the report's typeface does not name.
    QTest::newRow("accented letters the typeface lacks")
        << QStringLiteral("Microsoft YaHei") << false << QString::fromUtf16(u"Łódź Řeka Şahin ğő ŧ Ħ");
    // The decomposed accents come back as composed letters in some readers. The comparison's NFC
    // normalisation accepts both forms.
    QTest::newRow("combining marks") << QStringLiteral("Microsoft YaHei") << false
                                     << QString::fromUtf16(u"Jose\u0301 Mu\u0308ller n\u0303");
    // The Arabic and Hebrew rows need shaping and right-to-left ordering, and take their glyphs
    // from fallback fonts.
    QTest::newRow("Arabic") << QStringLiteral("Microsoft YaHei") << false << QString::fromUtf16(u"مزرعة الأمل للدواجن");
    QTest::newRow("Hebrew") << QStringLiteral("Microsoft YaHei") << false << QString::fromUtf16(u"משק הגליל");
    QTest::newRow("Korean") << QStringLiteral("Microsoft YaHei") << true << QString::fromUtf16(u"돼지 열병 항체");
}

// Text drawn in a font that lacks some of its characters (as Qt Charts draws Chinese in the default Latin font)
// stays text: a PDF reader extracts every character.
void PdfWriterTest::readerReadsTheTextDrawn()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(QString, text);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    UseReportTypeface();
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    PdfPaintDevice device(layout.fullRectPoints().size(), layout.fullRectPixels(kDpi).size(), kDpi);
    QPainter painter(&device);
    QFont font(family);
    font.setPixelSize(40);
    font.setBold(bold);
    painter.setFont(font);
    // One line at x 100 on baseline 200. pdftotext must read it back as text, every character
    // included.
    painter.drawText(QPointF(100, 200), text);
    painter.end();
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("text.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(device.Finish());
    file.close();
    QProcess reader;
    // An output file of "-" sends the extracted text to standard output.
    reader.start(QStringLiteral("pdftotext"), {file.fileName(), QStringLiteral("-")});
    QVERIFY(reader.waitForFinished(20000));
    // Normalisation to NFC makes decomposed input compare equal to composed output. All whitespace
    // and the marks U+202A to U+202E are removed from both sides.
    const auto withoutSpaces = [](QString s) {
        // Readers mark right-to-left lines with embedding characters; they are no part of the text.
        return s.normalized(QString::NormalizationForm_C)
            .remove(QRegularExpression(QStringLiteral("[\\s\\x{202A}-\\x{202E}]")));
    };
    QCOMPARE(withoutSpaces(QString::fromUtf8(reader.readAllStandardOutput())), withoutSpaces(text));
}

// UTF-16 code units as they are, NULs and lone surrogates included.
static QString Units(std::u16string_view units)
{
    // The view's size, not a terminator, sets the length, and the units are taken without any UTF
    // conversion, so NULs and unpaired surrogates reach the packet unchanged.
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

void PdfWriterTest::xmpStaysWellFormedWithAnyText_data()
{
    using namespace std::string_view_literals;
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept"); // what an XML reader gives back
    // The escape sequence \a gives U+0007, a control character XML 1.0 cannot hold, so it is
    // dropped.
    QTest::newRow("bell") << QStringLiteral("Kit\abell") << QStringLiteral("Kitbell");
    QTest::newRow("markup") << QStringLiteral("<a> & \"b\" 'c'") << QStringLiteral("<a> & \"b\" 'c'");
    // U+0000 and U+001B are outside XML's character range and go. U+007F is allowed, so it stays.
    QTest::newRow("NUL and escape dropped, DEL kept") << Units(u"a\u0000b\u001Bc\u007Fd"sv) << Units(u"abc\u007Fd"sv);
    QTest::newRow("tab kept") << QStringLiteral("a\tb") << QStringLiteral("a\tb");
    // Unpaired surrogates are not characters, so the writer must leave them out rather than write
    // them as they are.
    QTest::newRow("lone surrogates") << Units(u"x\xD800y\xDC00z"sv) << QStringLiteral("xyz");
    // U+FFFE and U+FFFF are excluded from XML's character range.
    QTest::newRow("noncharacters") << Units(u"p\uFFFEq\uFFFFr"sv) << QStringLiteral("pqr");
    QTest::newRow("emoji and Chinese") << QString::fromUtf16(u"猪瘟 😀") << QString::fromUtf16(u"猪瘟 😀");
}

// Every field of the packet reads back through an XML reader, without the characters XML cannot hold.
void PdfWriterTest::xmpStaysWellFormedWithAnyText()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    // The suffixes tell the fields apart, so the comparison also shows that each field lands in
    // its own element.
    const XmpFields fields{text, text + QStringLiteral("!"), text + QStringLiteral("?"), text};
    QXmlStreamReader xml(XmpPacket(fields));
    QStringList read;
    while (!xml.atEnd()) {
        // The li items, Keywords and CreatorTool elements give the four texts in document order.
        // The expected list assumes the packet writes them in the order XmpFields holds them.
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            (xml.name() == u"li" || xml.name() == u"Keywords" || xml.name() == u"CreatorTool"))
            read << xml.readElementText();
    }
    // A parse error also ends the loop through atEnd, so well-formedness is checked only here.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(read, (QStringList{kept, kept + QStringLiteral("!"), kept + QStringLiteral("?"), kept}));
}

QTEST_MAIN(PdfWriterTest)
#include "PdfWriterTest.moc"
