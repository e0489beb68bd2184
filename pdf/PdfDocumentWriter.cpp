/*
 * Builds a PDF file in memory from page content streams and the fonts, images, axial shadings and
 * alpha states they name. Objects sit in a list whose 1-based position is their object number, and
 * the first four are reserved for the catalog, page tree, information and one resources dictionary
 * shared by every page. The naming methods add a resource and return the name a content stream
 * uses for it, while Glyph gives out per-font codes and widths. Finish comes last: it writes each
 * font from the glyphs gathered so far, fills the reserved objects and lays everything out behind
 * a cross-reference table and trailer.
 */
#include "pdf/PdfDocumentWriter.h"

#include "pdf/PdfGlyphStore.h"

#include <QDateTime>
#include <QGradient>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

namespace {

// The order of the kinds matches kResourceKeys and is the order in which Finish writes them into
// the resources dictionary.
enum ResourceKind { Fonts, Images, Shadings, States };
const char* const kResourceKeys[] = {"/Font", "/XObject", "/Shading", "/ExtGState"};

// Content streams, fonts and images shrink well; a quick level keeps a batch of reports fast.
constexpr int kCompressionLevel = 1;

// An indirect reference to generation 0, e.g. object 12 gives "12 0 R".
QByteArray Reference(int object)
{
    return QByteArray::number(object) + " 0 R";
}

QByteArray Deflated(const QByteArray& data)
{
    // qCompress puts the length in front of the zlib stream PDF readers expect.
    return qCompress(data, kCompressionLevel).mid(4);
}

// Reports show the same logo report after report: its compressed pixels are kept for the next document.
QByteArray DeflatedPixels(const QByteArray& pixels)
{
    // The cache holds at most 16 images of up to 1 MiB of raw bytes each; larger ones are
    // compressed every time and never kept.
    constexpr int kMaxImages = 16;
    constexpr qsizetype kMaxImageBytes = 1024 * 1024;
    static std::mutex mutex;
    static QHash<QByteArray, QByteArray> deflated;
    if (pixels.size() > kMaxImageBytes)
        return Deflated(pixels);
    {
        // The lock is released while compressing, so two threads may compress the same pixels at
        // once; the later insert then stores identical bytes.
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = deflated.constFind(pixels);
        if (found != deflated.constEnd())
            return *found;
    }
    const QByteArray bytes = Deflated(pixels);
    std::lock_guard<std::mutex> lock(mutex);
    // When full, the whole cache is dropped rather than one entry, so the next images fill it
    // again from empty.
    if (deflated.size() >= kMaxImages)
        deflated.clear();
    deflated.insert(pixels, bytes);
    return bytes;
}

// A text string as UTF-16 with its byte-order mark, in hex: any language, no escaping.
QByteArray TextString(const QString& text)
{
    // Each UTF-16 unit becomes four upper-case hex digits, e.g. "Ab" gives <FEFF00410062>; a
    // character outside the basic plane gives its two surrogate units.
    QByteArray utf16 = "FEFF";
    for (QChar c : text)
        utf16 += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return '<' + utf16 + '>';
}

// Zero-padded upper-case hex, e.g. 300 gives 012C.
QByteArray Hex4(int value)
{
    return QByteArray::number(value, 16).rightJustified(4, '0').toUpper();
}

QByteArray Utf16Hex(const QString& text)
{
    QByteArray hex;
    for (QChar c : text)
        hex += Hex4(c.unicode());
    return hex;
}

// A character above 0xFFFF becomes its surrogate pair, so eight hex digits.
QByteArray Utf16Hex(char32_t character)
{
    return Utf16Hex(QString::fromUcs4(&character, 1));
}

// A PostScript name: letters and digits of the family, then the style.
QByteArray PostScriptName(const QRawFont& font)
{
    // Only ASCII letters, digits and hyphens are kept, e.g. family "Noto Sans" with style "Bold"
    // gives NotoSans-Bold.
    QByteArray name;
    for (QChar c : font.familyName() + QLatin1Char('-') + font.styleName()) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
            name += static_cast<char>(c.unicode());
    }
    return name.isEmpty() ? QByteArray("Font") : name;
}

// Each component gets up to four decimals with trailing zeros dropped, e.g. pure red gives [1 0
// 0]; alpha is not carried.
QByteArray ColorArray(const QColor& color)
{
    QByteArray out = "[";
    AppendPdfNumber(out, color.redF(), 4);
    out += ' ';
    AppendPdfNumber(out, color.greenF(), 4);
    out += ' ';
    AppendPdfNumber(out, color.blueF(), 4);
    return out + ']';
}

// A type 2 function with exponent 1 interpolates linearly from C0 at 0 to C1 at 1.
QByteArray ColorFunction(const QColor& from, const QColor& to)
{
    return "<< /FunctionType 2 /Domain [0 1] /C0 " + ColorArray(from) + " /C1 " + ColorArray(to) + " /N 1 >>";
}

} // namespace

void AppendPdfNumber(QByteArray& out, double value, int decimals)
{
    // Integer arithmetic: a page holds tens of thousands of numbers, and the library's formatting of doubles costs
    // several times the rest of their writing.
    static constexpr double kScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    decimals = std::clamp(decimals, 0, 6);
    const double scaled = std::isfinite(value) ? std::round(std::abs(value) * kScales[decimals]) : 0;
    // Values whose scaled digits reach 1e15 are written by std::to_chars as whole numbers, with no
    // fraction digits.
    if (scaled >= 1e15) {
        char buffer[400];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
        out.append(buffer, static_cast<int>(result.ptr - buffer));
        return;
    }
    quint64 digits = static_cast<quint64>(scaled);
    if (digits == 0) {
        out += '0';
        return;
    }
    char buffer[32];
    char* const end = buffer + sizeof buffer;
    char* first = end;
    int fraction = decimals;
    // Trailing fractional zeros go first, so fraction counts only the digits still to be written
    // after the point.
    while (fraction > 0 && digits % 10 == 0) {
        digits /= 10;
        --fraction;
    }
    for (int i = 0; i < fraction; ++i) {
        *--first = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    if (fraction > 0)
        *--first = '.';
    // At least one integer digit is written, so 0.5 comes out as "0.5", not ".5".
    do {
        *--first = static_cast<char>('0' + digits % 10);
        digits /= 10;
    } while (digits != 0);
    if (value < 0)
        *--first = '-';
    out.append(first, static_cast<int>(end - first));
}

// One embedded font: codes index the glyph, character and width vectors in parallel; Glyph adds to
// them and WriteFont turns them into PDF objects.
struct PdfDocumentWriter::EmbeddedFont
{
    // The key Font was called with; Glyph passes it to the shared glyph store and WriteFont uses
    // it to find the font's index for the subset tag.
    QString faceKey;
    QRawFont designFont; // the face at a pixel size equal to its units per em
    QByteArray name;
    int unitsPerEm = 1000;
    QVector<TrueTypeGlyph> glyphs; // by code
    QVector<char32_t> characters;  // by code
    QVector<int> widths;           // by code, in thousandths of the font size
    QHash<quint64, int> codes;     // (glyph, character) -> code
    // Glyphs of shaped texts that stand for other than one character: their codes, and the texts of those codes.
    QHash<std::pair<quint32, QString>, int> clusterCodes;
    QHash<int, QString> clusterTexts;
};

// Reserving objects 1 to 4 first fixes their numbers; AddPage refers to 2 and 4 by number, and
// Finish fills all four.
PdfDocumentWriter::PdfDocumentWriter(const QSizeF& pagePoints) : m_pagePoints(pagePoints)
{
    // Catalog, page tree, information, shared resources.
    for (int i = 0; i < 4; ++i)
        NewObject();
}

PdfDocumentWriter::~PdfDocumentWriter() = default;

// Appends an empty body; its 1-based number equals the list's new size.
int PdfDocumentWriter::NewObject()
{
    m_objects.append(QByteArray());
    return static_cast<int>(m_objects.size());
}

void PdfDocumentWriter::SetObject(int number, const QByteArray& body)
{
    // number is 1-based, as NewObject returns it.
    m_objects[number - 1] = body;
}

int PdfDocumentWriter::AddObject(const QByteArray& body)
{
    const int number = NewObject();
    SetObject(number, body);
    return number;
}

// With compress set the data is deflated and marked /FlateDecode; otherwise it is stored as is.
// /Length is the stored byte count either way.
int PdfDocumentWriter::AddStream(const QByteArray& dictionary, const QByteArray& data, bool compress)
{
    if (compress)
        return AddDeflatedStream(dictionary, Deflated(data));
    return AddObject("<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data +
                     "\nendstream");
}

int PdfDocumentWriter::AddDeflatedStream(const QByteArray& dictionary, const QByteArray& deflated)
{
    return AddObject("<< " + dictionary + " /Filter /FlateDecode /Length " + QByteArray::number(deflated.size()) +
                     " >>\nstream\n" + deflated + "\nendstream");
}

// Returns the index of the font for faceKey, adding it on first use; a later call with the same
// key returns that index and ignores raw.
int PdfDocumentWriter::Font(const QString& faceKey, const QRawFont& raw)
{
    const auto known = m_fontByFace.constFind(faceKey);
    if (known != m_fontByFace.constEnd())
        return *known;
    auto font = std::make_shared<EmbeddedFont>();
    font->faceKey = faceKey;
    font->designFont = raw;
    // Units per em are rounded and kept at least 16; using that as the pixel size makes the face's
    // metrics come out in font units.
    font->unitsPerEm = std::max(16, qRound(raw.unitsPerEm()));
    font->designFont.setPixelSize(font->unitsPerEm);
    // Names run /F0, /F1, ... by index.
    font->name = "/F" + QByteArray::number(m_fonts.size());
    // Code 0 stays the font's empty "not defined" glyph.
    font->glyphs.append(TrueTypeGlyph());
    font->characters.append(0);
    font->widths.append(0);
    m_fonts.append(font);
    const int index = static_cast<int>(m_fonts.size() - 1);
    m_fontByFace.insert(faceKey, index);
    return index;
}

QByteArray PdfDocumentWriter::FontName(int font) const
{
    return m_fonts[font]->name;
}

// Returns the code and width of a glyph standing for one character, adding it on first request.
// The key packs the glyph into the high 32 bits and the character into the low, so one glyph used
// for two characters gets two codes, each with its own ToUnicode entry.
PdfDocumentWriter::GlyphCode PdfDocumentWriter::Glyph(int fontIndex, quint32 glyph, char32_t character)
{
    EmbeddedFont& font = *m_fonts[fontIndex];
    const quint64 key = (quint64(glyph) << 32) | quint64(character);
    auto code = font.codes.constFind(key);
    if (code == font.codes.constEnd()) {
        font.glyphs.append(PdfGlyphStore::Instance().Glyph(font.faceKey, glyph, font.designFont));
        font.characters.append(character);
        // Width in thousandths of the font size, e.g. an advance of 1229 in a 2048-unit face gives
        // 600.
        font.widths.append(qRound(font.glyphs.back().advance * 1000.0 / font.unitsPerEm));
        code = font.codes.insert(key, static_cast<int>(font.glyphs.size() - 1));
    }
    return {*code, font.widths[*code]};
}

// A text of exactly one character goes to the per-character overload; any other text, empty
// included, gets a cluster code keyed by glyph and text, with character 0 and the text kept for
// the ToUnicode map.
PdfDocumentWriter::GlyphCode PdfDocumentWriter::Glyph(int fontIndex, quint32 glyph, const QString& text)
{
    const QList<uint> characters = text.toUcs4();
    if (characters.size() == 1)
        return Glyph(fontIndex, glyph, char32_t(characters.front()));
    EmbeddedFont& font = *m_fonts[fontIndex];
    const std::pair<quint32, QString> key(glyph, text);
    auto code = font.clusterCodes.constFind(key);
    if (code == font.clusterCodes.constEnd()) {
        font.glyphs.append(PdfGlyphStore::Instance().Glyph(font.faceKey, glyph, font.designFont));
        font.characters.append(0);
        font.widths.append(qRound(font.glyphs.back().advance * 1000.0 / font.unitsPerEm));
        const int added = static_cast<int>(font.glyphs.size() - 1);
        font.clusterTexts.insert(added, text);
        code = font.clusterCodes.insert(key, added);
    }
    return {*code, font.widths[*code]};
}

// Images are cached by QImage::cacheKey, so copies of one image share an object, while equal
// pixels in another image add new objects (their compressed bytes may still come from the
// DeflatedPixels cache).
QByteArray PdfDocumentWriter::ImageName(const QImage& source)
{
    const auto known = m_imageByKey.constFind(source.cacheKey());
    if (known != m_imageByKey.constEnd())
        return *known;
    const bool alpha = source.hasAlphaChannel();
    // An image with alpha is split into an RGB stream and a separate 8-bit gray stream of its
    // alpha values, referenced as /SMask.
    const QImage image = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    const int width = image.width();
    const int height = image.height();
    QByteArray rgb, mask;
    rgb.reserve(width * height * 3);
    for (int y = 0; y < height; ++y) {
        if (!alpha) {
            // Only width*3 bytes are copied per line, leaving out the padding QImage adds to align
            // each scan line.
            rgb.append(reinterpret_cast<const char*>(image.constScanLine(y)), width * 3);
            continue;
        }
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            rgb.append(static_cast<char>(qRed(line[x])));
            rgb.append(static_cast<char>(qGreen(line[x])));
            rgb.append(static_cast<char>(qBlue(line[x])));
            mask.append(static_cast<char>(qAlpha(line[x])));
        }
    }
    const QByteArray size = " /Width " + QByteArray::number(width) + " /Height " + QByteArray::number(height);
    QByteArray dictionary = "/Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
    if (alpha) {
        const int maskObject =
            AddDeflatedStream("/Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                              DeflatedPixels(mask));
        dictionary += " /SMask " + Reference(maskObject);
    }
    const int object = AddDeflatedStream(dictionary, DeflatedPixels(rgb));
    // Names run /Im0, /Im1, ... in the order images are added.
    const QByteArray name = "/Im" + QByteArray::number(m_resources[Images].size());
    m_resources[Images].insert(name, Reference(object));
    m_imageByKey.insert(source.cacheKey(), name);
    return name;
}

// Builds an axial shading; nothing is cached, so each call adds a new object and name.
QByteArray PdfDocumentWriter::ShadingName(const QGradient& gradient)
{
    QGradientStops stops = gradient.stops();
    // A gradient with no stops becomes solid black, and a single stop is repeated at 1, so every
    // case has at least two stops.
    if (stops.isEmpty())
        stops = {{0, Qt::black}, {1, Qt::black}};
    if (stops.size() == 1)
        stops.append({1, stops.front().second});
    QByteArray function;
    if (stops.size() == 2) {
        function = ColorFunction(stops.front().second, stops.back().second);
    } else {
        QByteArray functions, bounds, encode;
        for (int i = 0; i + 1 < stops.size(); ++i) {
            functions += ColorFunction(stops[i].second, stops[i + 1].second) + ' ';
            encode += "0 1 ";
            if (i > 0) {
                AppendPdfNumber(bounds, stops[i].first, 4);
                bounds += ' ';
            }
        }
        function = "<< /FunctionType 3 /Domain [0 1] /Functions [" + functions + "] /Bounds [" + bounds.trimmed() +
                   "] /Encode [" + encode.trimmed() + "] >>";
    }
    QByteArray coords;
    // Only linear gradients carry their own axis; other kinds fall back to a horizontal axis from
    // (0,0) to (1,0).
    if (gradient.type() == QGradient::LinearGradient) {
        const auto& linear = static_cast<const QLinearGradient&>(gradient);
        for (double value : {linear.start().x(), linear.start().y(), linear.finalStop().x(), linear.finalStop().y()}) {
            AppendPdfNumber(coords, value);
            coords += ' ';
        }
    } else {
        coords = "0 0 1 0 ";
    }
    // Extend true at both ends continues the end colours past the axis.
    const int object = AddObject("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [" + coords.trimmed() +
                                 "] /Function " + function + " /Extend [true true] >>");
    const QByteArray name = "/Sh" + QByteArray::number(m_resources[Shadings].size());
    m_resources[Shadings].insert(name, Reference(object));
    return name;
}

QByteArray PdfDocumentWriter::AlphaStateName(int fillAlpha, int strokeAlpha)
{
    // Packs the two alphas, taken as 0..255, into one key, e.g. fill 128 and stroke 255 give
    // 0x80FF, so each pair gets a single state object.
    const int key = (fillAlpha << 8) | strokeAlpha;
    const auto known = m_stateByAlphas.constFind(key);
    if (known != m_stateByAlphas.constEnd())
        return *known;
    QByteArray body = "<< /Type /ExtGState /ca ";
    AppendPdfNumber(body, fillAlpha / 255.0, 4);
    body += " /CA ";
    AppendPdfNumber(body, strokeAlpha / 255.0, 4);
    body += " >>";
    const QByteArray name = "/GS" + QByteArray::number(m_resources[States].size());
    m_resources[States].insert(name, Reference(AddObject(body)));
    m_stateByAlphas.insert(key, name);
    return name;
}

void PdfDocumentWriter::AddPage(const QByteArray& content)
{
    // Each page's content is its own compressed stream; every page points at parent 2 and the
    // shared resources object 4, which Finish fills.
    const int contents = AddStream(QByteArray(), content, true);
    QByteArray box = "[0 0 ";
    AppendPdfNumber(box, m_pagePoints.width());
    box += ' ';
    AppendPdfNumber(box, m_pagePoints.height());
    box += ']';
    m_pages.append(AddObject("<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /Resources 4 0 R /Contents " +
                             Reference(contents) + " >>"));
}

// Adds the subset program, its descriptor, the CID font, the ToUnicode map and the Type0 font that
// content streams name, then enters that Type0 font in the resources.
void PdfDocumentWriter::WriteFont(EmbeddedFont& font)
{
    // /W lists widths from code 0 on, one per code in order.
    QByteArray widths;
    for (int width : font.widths)
        widths += QByteArray::number(width) + ' ';
    const std::array<int, 4> bounds = TrueTypeBounds(font.glyphs);
    const double scale = 1000.0 / font.unitsPerEm;
    TrueTypeFontMetrics metrics;
    metrics.unitsPerEm = font.unitsPerEm;
    metrics.ascent = qRound(font.designFont.ascent());
    metrics.descent = qRound(font.designFont.descent());
    const QByteArray program = BuildTrueTypeFont(font.glyphs, metrics);
    const int file = AddStream("/Length1 " + QByteArray::number(program.size()), program, true);

    // Subset fonts carry a six-letter tag of their own before the name.
    QByteArray tag = "AAAAAA";
    // The tag spells the font's index in base 26 with A as zero, e.g. index 27 gives AAAABB.
    for (int i = 0, n = m_fontByFace.value(font.faceKey); i < 6; ++i, n /= 26)
        tag[5 - i] = static_cast<char>('A' + n % 26);
    const QByteArray baseName = '/' + tag + '+' + PostScriptName(font.designFont);

    QByteArray descriptor = "<< /Type /FontDescriptor /FontName " + baseName + " /Flags 4 /FontBBox [";
    // Bounds are in font units; scale turns them, like the metrics below, into thousandths of the
    // font size.
    for (int value : bounds) {
        AppendPdfNumber(descriptor, value * scale, 0);
        descriptor += ' ';
    }
    descriptor.chop(1);
    descriptor += "] /ItalicAngle 0 /Ascent ";
    AppendPdfNumber(descriptor, metrics.ascent * scale, 0);
    descriptor += " /Descent ";
    // Qt gives the descent as a positive distance below the baseline; PDF wants it negative.
    AppendPdfNumber(descriptor, -metrics.descent * scale, 0);
    descriptor += " /CapHeight ";
    AppendPdfNumber(descriptor, font.designFont.capHeight() * scale, 0);
    descriptor += " /StemV 80 /FontFile2 " + Reference(file) + " >>";
    const int descriptorObject = AddObject(descriptor);

    // With /CIDToGIDMap /Identity each code is used directly as the glyph index in the embedded
    // program, so that program must hold the glyphs in code order.
    const int cidFont =
        AddObject("<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + baseName +
                  " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                  " /FontDescriptor " +
                  Reference(descriptorObject) + " /CIDToGIDMap /Identity /W [0 [" + widths.trimmed() + "]] >>");

    QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A glyph that stands for no character of its own (the rest of a cluster) has no entry.
    QVector<std::pair<int, QByteArray>> entries;
    entries.reserve(font.characters.size());
    // Code 0, the not-defined glyph, gets no entry; a cluster glyph maps to its whole text, and
    // one with empty text gets none.
    for (int code = 1; code < font.characters.size(); ++code) {
        const auto cluster = font.clusterTexts.constFind(code);
        if (cluster == font.clusterTexts.constEnd())
            entries.append({code, Utf16Hex(font.characters[code])});
        else if (!cluster->isEmpty())
            entries.append({code, Utf16Hex(*cluster)});
    }
    const int count = static_cast<int>(entries.size());
    // The CMap format allows at most 100 mappings per beginbfchar block, so e.g. 250 entries go
    // out as blocks of 100, 100 and 50.
    for (int first = 0; first < count; first += 100) {
        const int last = std::min(count, first + 100);
        map += QByteArray::number(last - first) + " beginbfchar\n";
        for (int i = first; i < last; ++i)
            map += '<' + Hex4(entries[i].first) + "> <" + entries[i].second + ">\n";
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
    const int toUnicode = AddStream(QByteArray(), map, true);

    // Identity-H takes the two-byte codes of the content stream directly as CIDs.
    const int type0 =
        AddObject("<< /Type /Font /Subtype /Type0 /BaseFont " + baseName + " /Encoding /Identity-H /DescendantFonts [" +
                  Reference(cidFont) + "] /ToUnicode " + Reference(toUnicode) + " >>");
    m_resources[Fonts].insert(font.name, Reference(type0));
}

QByteArray PdfDocumentWriter::Finish()
{
    // Fonts are written first because their glyph sets are only complete now; glyphs requested
    // after Finish never reach the file.
    for (const auto& font : m_fonts)
        WriteFont(*font);

    // One dictionary serves all pages: each kind that has entries goes in, in enum order.
    QByteArray resources = "<< /ProcSet [/PDF /Text /ImageB /ImageC]";
    for (int kind = Fonts; kind <= States; ++kind) {
        if (m_resources[kind].isEmpty())
            continue;
        resources += QByteArray(" ") + kResourceKeys[kind] + " <<";
        for (auto it = m_resources[kind].constBegin(); it != m_resources[kind].constEnd(); ++it)
            resources += ' ' + it.key() + ' ' + it.value();
        resources += " >>";
    }
    SetObject(4, resources + " >>");

    QByteArray kids;
    for (int page : m_pages)
        kids += Reference(page) + ' ';
    SetObject(2, "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(m_pages.size()) + " >>");

    QByteArray catalog = "<< /Type /Catalog /Pages 2 0 R";
    // XMP metadata is added only when set, and stored uncompressed.
    if (!m_xmp.isEmpty())
        catalog += " /Metadata " + Reference(AddStream("/Type /Metadata /Subtype /XML", m_xmp, false));
    SetObject(1, catalog + " >>");

    // The creation date is taken when Finish runs, in UTC, and written with a Z suffix.
    const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    SetObject(3, "<< /Title " + TextString(m_title) + " /Creator " + TextString(m_creator) + " /Producer " +
                     TextString(m_creator) + " /CreationDate (D:" + now.toLatin1() + "Z) >>");

    // An estimate of the final size, reserved once: each object's body plus room for its header,
    // and a fixed allowance for the rest.
    qsizetype size = 1024 + 20 * m_objects.size();
    for (const QByteArray& object : m_objects)
        size += object.size() + 32;
    QByteArray file;
    file.reserve(size);
    file += "%PDF-1.6\n%\xE2\xE3\xCF\xD3\n";
    QVector<qint64> offsets;
    offsets.reserve(m_objects.size());
    // Objects are written in number order, and each one's byte offset is recorded for the
    // cross-reference table.
    for (int i = 0; i < m_objects.size(); ++i) {
        offsets.append(file.size());
        file += QByteArray::number(i + 1);
        file += " 0 obj\n";
        file += m_objects[i];
        file += "\nendobj\n";
    }
    const qint64 xref = file.size();
    // Entry 0 heads the free list; each object then gets its offset padded to ten digits, keeping
    // every entry line at 20 bytes.
    file += "xref\n0 " + QByteArray::number(m_objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qint64 offset : offsets)
        file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    file += "trailer\n<< /Size " + QByteArray::number(m_objects.size() + 1) +
            " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return file;
}
