/*
 * Turns QPainter calls into PDF content-stream operators for one page at a time, appended to
 * m_content. PdfPaintDevice hands that content to the writer, then calls StartNextPage.
 * updateState records the transform, pen, brush, opacity and clips. Each drawing call wraps its
 * operators in q/Q and puts the clip paths, an optional transparency state and the matrix first.
 * Text is drawn one glyph per character where possible (DrawAsText), otherwise as shaped glyph
 * runs (DrawShaped), and otherwise by QPaintEngine's own drawing. Fonts, images, shadings and
 * alpha states are registered with PdfDocumentWriter, and the page refers to them by name.
 */
#include "pdf/PdfPaintEngine.h"

#include "pdf/PdfDocumentWriter.h"
#include "pdf/PdfGlyphStore.h"

#include <QGlyphRun>
#include <QGradient>
#include <QImage>
#include <QPixmap>
#include <QTextBoundaryFinder>
#include <QTextItem>
#include <QTextLayout>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace {

// A full report page writes about this much content; reserved once, it spares the growing buffer its copies.
constexpr int kPageContentBytes = 256 * 1024;

void AppendPoint(QByteArray& out, double x, double y)
{
    AppendPdfNumber(out, x);
    out += ' ';
    AppendPdfNumber(out, y);
    out += ' ';
}

// Accepts a move plus four lines that return to the start, with sides alternating horizontal and
// vertical in either order. For example, (10,10) (50,10) (50,30) (10,30) (10,10) gives the
// rectangle at 10,10 of size 40×20. Comparisons are exact, so rotated or nearly aligned shapes go
// the general way.
bool IsAxisAlignedRectangle(const QPainterPath& path, QRectF* rect)
{
    if (path.elementCount() != 5 || !path.elementAt(0).isMoveTo())
        return false;
    for (int i = 1; i < 5; ++i) {
        if (!path.elementAt(i).isLineTo())
            return false;
    }
    const QPainterPath::Element a = path.elementAt(0), b = path.elementAt(1), c = path.elementAt(2),
                                d = path.elementAt(3), e = path.elementAt(4);
    if (e.x != a.x || e.y != a.y)
        return false;
    const bool horizontalFirst = a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x;
    const bool verticalFirst = a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y;
    if (!horizontalFirst && !verticalFirst)
        return false;
    *rect = QRectF(QPointF(a.x, a.y), QPointF(c.x, c.y)).normalized();
    return true;
}

// Scripts whose characters each draw as one glyph of the font's character map, as the report lays them out; the
// others, and combining marks, are shaped.
bool DrawnOneGlyphPerCharacter(char32_t character)
{
    // Marks are placed relative to their base by shaping, so text containing one cannot be drawn
    // glyph by glyph.
    switch (QChar::category(character)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return false;
    default:
        break;
    }
    switch (QChar::script(character)) {
    case QChar::Script_Common:
    case QChar::Script_Inherited:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
        return true;
    default:
        return false;
    }
}

quint32 GlyphOf(const QRawFont& font, char32_t character)
{
    // A character outside the BMP becomes a surrogate pair here. The result is 0 when the font has
    // no glyph for it, or when it needs more than one glyph; callers read 0 as missing.
    const QString one = QString::fromUcs4(&character, 1);
    quint32 glyph = 0;
    int count = 1;
    if (!font.glyphIndexesForChars(one.constData(), static_cast<int>(one.size()), &glyph, &count) || count != 1)
        return 0;
    return glyph;
}

// The writing system whose font Qt falls back to for a character the asked-for font lacks. Characters common to
// all scripts (punctuation, full-width forms) are taken from the Chinese font, the program's other language.
QFontDatabase::WritingSystem FallbackWritingSystem(char32_t character)
{
    switch (QChar::script(character)) {
    case QChar::Script_Latin:
        return QFontDatabase::Latin;
    case QChar::Script_Greek:
        return QFontDatabase::Greek;
    case QChar::Script_Cyrillic:
        return QFontDatabase::Cyrillic;
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return QFontDatabase::Japanese;
    case QChar::Script_Bopomofo:
        return QFontDatabase::TraditionalChinese;
    default:
        return QFontDatabase::SimplifiedChinese;
    }
}

} // namespace

void AppendPdfPath(QByteArray& out, const QPainterPath& path)
{
    QRectF rect;
    // The rectangle is written in the short form "x y width height re".
    if (IsAxisAlignedRectangle(path, &rect)) {
        AppendPoint(out, rect.x(), rect.y());
        AppendPoint(out, rect.width(), rect.height());
        out += "re\n";
        return;
    }
    QPointF start;
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            start = element;
            AppendPoint(out, element.x, element.y);
            out += "m\n";
            break;
        case QPainterPath::LineToElement:
            AppendPoint(out, element.x, element.y);
            out += "l\n";
            break;
        // QPainterPath stores a curve as this element plus two CurveToData elements, which are
        // consumed here by skipping two. A curve cut short at the end of the path writes nothing.
        case QPainterPath::CurveToElement:
            if (i + 2 < count) {
                const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
                AppendPoint(out, element.x, element.y);
                AppendPoint(out, c2.x, c2.y);
                AppendPoint(out, end.x, end.y);
                out += "c\n";
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
        // A subpath that returns to its start is closed, so its corner is joined rather than capped.
        const bool lastOfSubpath = i + 1 >= count || path.elementAt(i + 1).isMoveTo();
        // The test reads elementAt(i) and not element because, after a curve, i points at the
        // curve's end point.
        if (lastOfSubpath && element.type != QPainterPath::MoveToElement && QPointF(path.elementAt(i)) == start)
            out += "h\n";
    }
}

PdfPaintEngine::PdfPaintEngine(PdfDocumentWriter& writer, double pixelsToPoints, double pageHeightPoints)
    : QPaintEngine(QPaintEngine::AllFeatures), m_writer(writer)
{
    // m_pageStart maps device pixels (y down, origin top left) to PDF points (y up, origin bottom
    // left). At 96 dpi the scale is 0.75, so on an 842-point page pixel (100, 100) lands at (75,
    // 767).
    AppendPdfNumber(m_pageStart, pixelsToPoints, 6);
    m_pageStart += " 0 0 ";
    AppendPdfNumber(m_pageStart, -pixelsToPoints, 6);
    m_pageStart += " 0 ";
    AppendPdfNumber(m_pageStart, pageHeightPoints, 4);
    m_pageStart += " cm\n";
    m_content.reserve(kPageContentBytes);
    m_content += m_pageStart;
}

void PdfPaintEngine::StartNextPage()
{
    // Every page begins with the same placement; the buffer keeps its room for the next page.
    m_content.resize(m_pageStart.size());
}

bool PdfPaintEngine::begin(QPaintDevice*)
{
    // Resets only the painter state, so a new QPainter on the same device starts from the defaults
    // while the page content and font caches are kept.
    m_matrix = QTransform();
    m_pen = QPen();
    m_brush = QBrush();
    m_opacity = 1;
    m_clipEnabled = false;
    m_clips.clear();
    m_clipOperators.clear();
    setActive(true);
    return true;
}

bool PdfPaintEngine::end()
{
    setActive(false);
    return true;
}

void PdfPaintEngine::updateState(const QPaintEngineState& state)
{
    const DirtyFlags flags = state.state();
    // The transformation comes first: a clip is given in the coordinates in force when it was set.
    if (flags & DirtyTransform)
        m_matrix = state.transform();
    if (flags & DirtyPen)
        m_pen = state.pen();
    if (flags & DirtyBrush)
        m_brush = state.brush();
    if (flags & DirtyOpacity)
        m_opacity = state.opacity();
    // Clips are mapped into device coordinates now, so later transform changes do not move them.
    // They are written before any matrix in BeginOperation, in the page's base coordinates.
    if (flags & DirtyClipPath)
        AddClip(m_matrix.map(state.clipPath()), state.clipOperation());
    if (flags & DirtyClipRegion) {
        QPainterPath path;
        path.addRegion(state.clipRegion());
        AddClip(m_matrix.map(path), state.clipOperation());
    }
    if (flags & DirtyClipEnabled)
        m_clipEnabled = state.isClipEnabled();
}

// m_clipOperators is rebuilt once per change and reused by every later operation. For example, a
// clip rectangle followed by an intersected ellipse gives two path-plus-"W n" entries. Switching
// clipping off with setClipping(false) keeps the list, so turning it back on restores it.
void PdfPaintEngine::AddClip(const QPainterPath& devicePath, Qt::ClipOperation operation)
{
    if (operation == Qt::NoClip) {
        m_clips.clear();
        m_clipEnabled = false;
    } else {
        if (operation == Qt::ReplaceClip)
            m_clips.clear();
        // Clip paths in force at once intersect, as the PDF's own clip operators do.
        m_clips.append(devicePath);
        m_clipEnabled = true;
    }
    m_clipOperators.clear();
    for (const QPainterPath& clip : m_clips) {
        AppendPdfPath(m_clipOperators, clip);
        m_clipOperators += clip.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
    }
}

void PdfPaintEngine::BeginOperation()
{
    // q saves the graphics state, so colour, matrix and clip end at the Q that every caller writes
    // after its operators.
    m_content += "q\n";
    if (m_clipEnabled)
        m_content += m_clipOperators;
}

void PdfPaintEngine::AppendMatrix(const QTransform& matrix)
{
    // QTransform's m11 m12 m21 m22 dx dy give PDF's a b c d e f in the same order, since both use
    // row vectors. The identity is left out to keep the content short.
    if (matrix.isIdentity())
        return;
    for (double value : {matrix.m11(), matrix.m12(), matrix.m21(), matrix.m22()}) {
        AppendPdfNumber(m_content, value, 6);
        m_content += ' ';
    }
    AppendPoint(m_content, matrix.dx(), matrix.dy());
    m_content += "cm\n";
}

void PdfPaintEngine::AppendColor(const QColor& color, const char* operatorName)
{
    // Converting to RGB gives HSV or CMYK colours components for the DeviceRGB operators; "rg"
    // sets the fill colour and "RG" the stroke colour.
    const QColor rgb = color.toRgb();
    AppendPdfNumber(m_content, rgb.redF(), 4);
    m_content += ' ';
    AppendPdfNumber(m_content, rgb.greenF(), 4);
    m_content += ' ';
    AppendPdfNumber(m_content, rgb.blueF(), 4);
    m_content += ' ';
    m_content += operatorName;
    m_content += '\n';
}

void PdfPaintEngine::AppendAlpha(int fillAlpha, int strokeAlpha)
{
    // The painter opacity scales both alphas: a brush alpha of 128 at opacity 0.5 gives 64. A
    // state is only written when something is translucent, because Q restores the opaque default.
    fillAlpha = qRound(fillAlpha * m_opacity);
    strokeAlpha = qRound(strokeAlpha * m_opacity);
    if (fillAlpha < 255 || strokeAlpha < 255)
        m_content += m_writer.AlphaStateName(fillAlpha, strokeAlpha) + " gs\n";
}

void PdfPaintEngine::drawPath(const QPainterPath& path)
{
    Paint(path, m_brush.style() != Qt::NoBrush, m_pen.style() != Qt::NoPen);
}

void PdfPaintEngine::drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode)
{
    if (pointCount < 2)
        return;
    QPainterPath path(points[0]);
    for (int i = 1; i < pointCount; ++i)
        path.lineTo(points[i]);
    // A polyline is left open and never filled; convex and winding modes both fill by the winding
    // rule.
    if (mode != PolylineMode)
        path.closeSubpath();
    path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    Paint(path, mode != PolylineMode && m_brush.style() != Qt::NoBrush, m_pen.style() != Qt::NoPen);
}

void PdfPaintEngine::Paint(const QPainterPath& path, bool fill, bool stroke)
{
    if (path.isEmpty() || (!fill && !stroke))
        return;
    // The fill is written before the stroke so the stroke lies on top. A gradient brush is drawn
    // as a shading; any other brush style fills with the brush colour.
    if (fill && m_brush.gradient()) {
        FillWithGradient(path);
    } else if (fill) {
        BeginOperation();
        AppendAlpha(m_brush.color().alpha(), 255);
        AppendColor(m_brush.color(), "rg");
        AppendMatrix(m_matrix);
        AppendPdfPath(m_content, path);
        m_content += path.fillRule() == Qt::OddEvenFill ? "f*\nQ\n" : "f\nQ\n";
    }
    if (stroke)
        Stroke(path);
}

void PdfPaintEngine::FillWithGradient(const QPainterPath& path)
{
    BeginOperation();
    AppendAlpha(255, 255);
    AppendMatrix(m_matrix);
    AppendPdfPath(m_content, path);
    // The path becomes the clip and "sh" paints the shading over it. The brush transform comes
    // after the path, so it moves only the gradient's coordinates.
    m_content += path.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
    AppendMatrix(m_brush.transform());
    m_content += m_writer.ShadingName(*m_brush.gradient()) + " sh\nQ\n";
}

void PdfPaintEngine::Stroke(const QPainterPath& path)
{
    const bool cosmetic = m_pen.isCosmetic() || m_pen.widthF() <= 0;
    const double width = m_pen.widthF() <= 0 ? 1.0 : m_pen.widthF();
    BeginOperation();
    AppendAlpha(255, m_pen.color().alpha());
    AppendColor(m_pen.color(), "RG");
    // A cosmetic pen keeps its width in device pixels whatever the transformation.
    if (!cosmetic)
        AppendMatrix(m_matrix);
    AppendPdfNumber(m_content, width);
    m_content += " w\n";
    switch (m_pen.capStyle()) {
    case Qt::SquareCap:
        m_content += "2 J\n";
        break;
    case Qt::RoundCap:
        m_content += "1 J\n";
        break;
    default:
        m_content += "0 J\n";
        break;
    }
    switch (m_pen.joinStyle()) {
    case Qt::RoundJoin:
        m_content += "1 j\n";
        break;
    case Qt::BevelJoin:
        m_content += "2 j\n";
        break;
    default:
        m_content += "0 j\n";
        // This branch also covers miter joins; the limit is kept at least 1.
        AppendPdfNumber(m_content, std::max(1.0, m_pen.miterLimit()));
        m_content += " M\n";
        break;
    }
    if (m_pen.style() != Qt::SolidLine) {
        m_content += '[';
        for (double dash : m_pen.dashPattern()) {
            // Qt gives dashes in pen widths: DashLine's 4,2 at width 2 writes [8 4].
            AppendPdfNumber(m_content, dash * width);
            m_content += ' ';
        }
        m_content += "] ";
        AppendPdfNumber(m_content, m_pen.dashOffset() * width);
        m_content += " d\n";
    }
    // A cosmetic path goes to device coordinates itself, so the line width is not scaled.
    AppendPdfPath(m_content, cosmetic ? m_matrix.map(path) : path);
    m_content += "S\nQ\n";
}

void PdfPaintEngine::drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source)
{
    drawImage(rect, pixmap.toImage(), source);
}

void PdfPaintEngine::drawImage(const QRectF& rect, const QImage& image, const QRectF& source, Qt::ImageConversionFlags)
{
    if (image.isNull() || rect.isEmpty())
        return;
    // The source is rounded outward to whole pixels and cut to the image. The image itself is
    // passed when all of it is used, and a copy only for a part.
    const QRect part = source.toAlignedRect().intersected(image.rect());
    if (part.isEmpty())
        return;
    const QByteArray name = m_writer.ImageName(part == image.rect() ? image : image.copy(part));
    BeginOperation();
    AppendAlpha(255, 255);
    AppendMatrix(m_matrix);
    // The image fills the unit square with its first row at the top.
    AppendMatrix(QTransform(rect.width(), 0, 0, -rect.height(), rect.left(), rect.bottom()));
    m_content += name + " Do\nQ\n";
}

const PdfPaintEngine::TextFont& PdfPaintEngine::TextFontFor(const QFont& font)
{
    // Cached per QFont. The face is registered with the writer the first time the font is seen.
    auto found = m_textFonts.constFind(font);
    if (found == m_textFonts.constEnd()) {
        const QRawFont raw = QRawFont::fromFont(font);
        found = m_textFonts.insert(font, {raw, m_writer.Font(PdfGlyphStore::FaceKey(raw), raw)});
    }
    return *found;
}

PdfPaintEngine::TextFont& PdfPaintEngine::FallbackFontFor(const QFont& font, char32_t character)
{
    const QFontDatabase::WritingSystem system = FallbackWritingSystem(character);
    const std::pair<QFont, int> key(font, system);
    // Cached per font and writing system. The entry has embedded set to -1 until GlyphsOf settles
    // on drawing with it. The returned reference may move when another key is inserted.
    auto found = m_fallbackFonts.find(key);
    if (found == m_fallbackFonts.end())
        found = m_fallbackFonts.insert(key, {QRawFont::fromFont(font, system), -1});
    return *found;
}

void PdfPaintEngine::drawTextItem(const QPointF& position, const QTextItem& item)
{
    // Shaping is tried only when one glyph per character fails, and Qt's own drawing only when
    // shaping fails too.
    if (!DrawAsText(position, item) && !DrawShaped(position, item))
        QPaintEngine::drawTextItem(position, item);
}

bool PdfPaintEngine::ShapedGlyphsOf(const QTextItem& item, double* ascent, QVector<ShapedGlyph>& out)
{
    const QString text = item.text();
    // The text is laid out on one unwrapped line wide enough for any item, in the direction of its
    // render flags. ascent is returned so that glyph positions, which are measured from the line's
    // top, can be moved to the baseline.
    QTextLayout layout(text, item.font(), paintDevice());
    QTextOption option;
    option.setTextDirection(item.renderFlags() & QTextItem::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid())
        return false;
    line.setLineWidth(1e6);
    layout.endLayout();
    *ascent = line.ascent();

    // Each character cluster's glyphs, in reading order: the first glyph new to the text stands for the cluster;
    // a glyph that several clusters share (a ligature) stands for all of them.
    QHash<QString, int> seen; // face, glyph and position -> index in out
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    int from = 0;
    for (int to = static_cast<int>(clusters.toNextBoundary()); to > from && to <= text.size();
         from = to, to = static_cast<int>(clusters.toNextBoundary())) {
        const QString cluster = text.mid(from, to - from);
        bool stood = false;
        for (const QGlyphRun& run : layout.glyphRuns(from, to - from)) {
            const QRawFont raw = run.rawFont();
            if (!raw.isValid() || raw.pixelSize() <= 0)
                return false;
            const QString face = PdfGlyphStore::FaceKey(raw);
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (int i = 0; i < glyphs.size() && i < positions.size(); ++i) {
                // Positions are keyed in 1/64 pixel. For example, an "fi" ligature: cluster "f"
                // adds glyph G with the text "f", then cluster "i" finds G at the same place and
                // its text becomes "fi". Glyphs after the first new one in a cluster get no text.
                const QString key = QStringLiteral("%1|%2|%3|%4")
                                        .arg(face)
                                        .arg(glyphs[i])
                                        .arg(qRound64(positions[i].x() * 64))
                                        .arg(qRound64(positions[i].y() * 64));
                const auto known = seen.constFind(key);
                if (known != seen.constEnd()) {
                    // PDF readers turn a right-to-left word round character by character, also the characters of
                    // one glyph: a ligature's are given in the order they are seen in.
                    QString& shared = out[*known].text;
                    if (!stood && !shared.contains(cluster))
                        shared = run.isRightToLeft() ? cluster + shared : shared + cluster;
                    stood = true;
                    continue;
                }
                seen.insert(key, static_cast<int>(out.size()));
                out.append({glyphs[i], positions[i], stood ? QString() : cluster, raw, face});
                stood = true;
            }
        }
    }
    return !out.isEmpty();
}

bool PdfPaintEngine::DrawShaped(const QPointF& position, const QTextItem& item)
{
    double ascent = 0;
    QVector<ShapedGlyph> glyphs;
    if (!ShapedGlyphsOf(item, &ascent, glyphs))
        return false;
    BeginOperation();
    AppendAlpha(m_pen.color().alpha(), m_pen.color().alpha());
    AppendColor(m_pen.color(), "rg");
    m_content += "BT\n";
    int current = -1;
    for (const ShapedGlyph& glyph : glyphs) {
        const int font = m_writer.Font(glyph.faceKey, glyph.raw);
        if (font != current) {
            m_content += m_writer.FontName(font) + ' ';
            AppendPdfNumber(m_content, glyph.raw.pixelSize(), 4);
            m_content += " Tf\n";
            current = font;
        }
        // Each glyph where the shaping put it: marks sit on their bases, right-to-left runs run leftwards.
        AppendPlacement(position + glyph.position - QPointF(0, ascent));
        const PdfDocumentWriter::GlyphCode code = m_writer.Glyph(font, glyph.glyph, glyph.text);
        // Code 0x2a is written as "<002a> Tj".
        m_content += '<' + QByteArray::number(code.code, 16).rightJustified(4, '0') + "> Tj\n";
    }
    m_content += "ET\nQ\n";
    return true;
}

bool PdfPaintEngine::GlyphsOf(const QTextItem& item, QVarLengthArray<TextGlyph, 128>& out)
{
    const QString text = item.text();
    const TextFont primary = TextFontFor(item.font());
    if (!primary.raw.isValid() || primary.raw.pixelSize() <= 0)
        return false;
    const int length = static_cast<int>(text.size());
    // Without surrogates each UTF-16 unit maps to one glyph in a single call. With surrogates the
    // text is walked one code point at a time. Glyph 0 marks a character the font lacks.
    const bool surrogates = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
    if (!surrogates) {
        QVarLengthArray<quint32, 128> glyphs(length);
        int count = length;
        if (!primary.raw.glyphIndexesForChars(text.constData(), length, glyphs.data(), &count) || count != length)
            return false;
        for (int i = 0; i < length; ++i)
            out.append({text.at(i).unicode(), glyphs[i], primary});
    } else {
        for (char32_t character : text.toUcs4())
            out.append({character, GlyphOf(primary.raw, character), primary});
    }
    // A character the font lacks is drawn by Qt from the font it falls back to for that script: the same here.
    for (TextGlyph& glyph : out) {
        // Any character that would need shaping makes the whole item go to DrawShaped, as does one
        // that the fallback font lacks too.
        if (!DrawnOneGlyphPerCharacter(glyph.character))
            return false;
        if (glyph.glyph == 0) {
            glyph.font = FallbackFontFor(item.font(), glyph.character);
            if (!glyph.font.raw.isValid() || glyph.font.raw.pixelSize() <= 0)
                return false;
            glyph.glyph = GlyphOf(glyph.font.raw, glyph.character);
            if (glyph.glyph == 0)
                return false;
        }
    }
    // Embedded only now that the whole item is drawn as text, so a font nothing is shown in stays out of the file.
    for (TextGlyph& glyph : out) {
        if (glyph.font.embedded < 0) {
            // This looks up the same key as before, so the index is stored in the cache, and later
            // items reuse it without asking the writer again.
            TextFont& fallback = FallbackFontFor(item.font(), glyph.character);
            if (fallback.embedded < 0)
                fallback.embedded = m_writer.Font(PdfGlyphStore::FaceKey(fallback.raw), fallback.raw);
            glyph.font.embedded = fallback.embedded;
        }
    }
    return true;
}

void PdfPaintEngine::AppendFakeBold(bool on, double size)
{
    if (on) {
        // Text mode 2 fills and strokes the outlines, with the stroke in the pen colour and 1/30
        // of the size wide: 0.4 at size 12.
        AppendColor(m_pen.color(), "RG");
        AppendPdfNumber(m_content, size / 30.0);
        m_content += " w 2 Tr\n";
    } else {
        m_content += "0 Tr\n";
    }
}

bool PdfPaintEngine::DrawAsText(const QPointF& position, const QTextItem& item)
{
    if (item.text().isEmpty())
        return true;
    // Right-to-left text needs reordering, which only the shaped path does.
    if (item.renderFlags() & QTextItem::RightToLeft)
        return false;
    QVarLengthArray<TextGlyph, 128> glyphs;
    if (!GlyphsOf(item, glyphs))
        return false;
    const int count = static_cast<int>(glyphs.size());
    QVarLengthArray<quint32, 128> indexes(count);
    for (int i = 0; i < count; ++i)
        indexes[i] = glyphs[i].glyph;
    QVarLengthArray<QPointF, 128> advances(count);
    // Advances are asked for in runs of the same embedded font, each from that run's own raw font,
    // in pixels.
    for (int start = 0, end = 0; start < count; start = end) {
        const QRawFont& raw = glyphs[start].font.raw;
        while (end < count && glyphs[end].font.embedded == glyphs[start].font.embedded)
            ++end;
        if (!raw.advancesForGlyphIndexes(indexes.data() + start, advances.data() + start, end - start))
            return false;
    }

    const double size = glyphs.front().font.raw.pixelSize();
    // Fake bold is drawn when bold was asked for but the font found is lighter than DemiBold. It
    // is switched on and off where the font changes.
    const auto fakeBold = [&item](const QRawFont& raw) { return item.font().bold() && raw.weight() < QFont::DemiBold; };
    BeginOperation();
    AppendAlpha(m_pen.color().alpha(), m_pen.color().alpha());
    AppendColor(m_pen.color(), "rg");
    bool bold = fakeBold(glyphs.front().font.raw);
    if (bold)
        AppendFakeBold(true, size);
    m_content += "BT\n";
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < count; ++i) {
        const TextGlyph& glyph = glyphs[i];
        const double glyphSize = glyph.font.raw.pixelSize();
        const int font = glyph.font.embedded;
        // Each run of one font gets its own Tf and TJ array; only the first run sets the text
        // matrix, and later runs continue where the text ended.
        if (i == 0 || font != glyphs[i - 1].font.embedded) {
            if (i > 0) {
                m_content += ">] TJ\n";
                if (fakeBold(glyph.font.raw) != bold) {
                    bold = !bold;
                    AppendFakeBold(bold, glyphSize);
                }
            }
            m_content += m_writer.FontName(font) + ' ';
            AppendPdfNumber(m_content, glyphSize, 4);
            m_content += " Tf\n";
            if (i == 0)
                AppendPlacement(position);
            m_content += "[<";
        }
        const PdfDocumentWriter::GlyphCode code = m_writer.Glyph(font, glyph.glyph, glyph.character);
        const char hex[] = {kHex[(code.code >> 12) & 15], kHex[(code.code >> 8) & 15], kHex[(code.code >> 4) & 15],
                            kHex[code.code & 15]};
        m_content.append(hex, 4);
        // Keep the layout's own advance where it differs from the font's width (hinted sizes).
        const double adjustment = code.width - advances[i].x() * 1000.0 / glyphSize;
        if (i + 1 < count && std::abs(adjustment) >= 0.01) {
            m_content += "> ";
            AppendPdfNumber(m_content, adjustment, 2);
            m_content += " <";
        }
    }
    m_content += ">] TJ\nET\nQ\n";
    return true;
}

void PdfPaintEngine::AppendPlacement(const QPointF& position)
{
    // The y flip undoes the page's base flip, so glyphs stand upright. With the identity matrix
    // and position (100, 200) this writes "1 0 0 -1 100 200 Tm".
    const QTransform placement = QTransform(1, 0, 0, -1, position.x(), position.y()) * m_matrix;
    for (double value : {placement.m11(), placement.m12(), placement.m21(), placement.m22()}) {
        AppendPdfNumber(m_content, value, 6);
        m_content += ' ';
    }
    AppendPoint(m_content, placement.dx(), placement.dy());
    m_content += "Tm\n";
}
