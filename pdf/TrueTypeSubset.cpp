/*
 * Builds a small TrueType font program from glyph outlines. TrueTypeGlyphFromOutline runs a
 * QPainterPath through ContourBuilder, which rounds points to font units, flips y upward, splits
 * each cubic into quadratic pieces and drops repeated closing points, then encodes the contours as
 * one uncompressed 'glyf' entry. BuildTrueTypeFont joins those entries into 'glyf' on 4-byte
 * boundaries, writes 'loca' and 'hmtx' in the same pass, and derives head, hhea and maxp from the
 * glyphs' bounds, points and contours. Assemble sorts the tables by tag, writes the directory with
 * a checksum for each table, and then patches head's checksum adjustment across the whole file.
 */
#include "pdf/TrueTypeSubset.h"

#include <QPainterPath>
#include <QPointF>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// The largest distance a quadratic piece may stray from the cubic it replaces, in font units.
constexpr double kCurveTolerance = 0.25;
// Caps the split, so a very large cubic yields at most 16 quadratics even when that leaves more
// error than kCurveTolerance.
constexpr int kMaxPiecesPerCurve = 16;

// A point in rounded font units with y already flipped up; onCurve false marks a quadratic control
// point.
struct OutlinePoint
{
    int x;
    int y;
    bool onCurve;
};

// Big-endian, as TrueType stores every number; only the low 16 bits are kept, so a negative value
// goes in as two's complement (-3 becomes FF FD).
void AppendUInt16(QByteArray& out, int value)
{
    out.append(static_cast<char>((value >> 8) & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}

// High half first, keeping the whole word big-endian.
void AppendUInt32(QByteArray& out, quint32 value)
{
    AppendUInt16(out, static_cast<int>(value >> 16));
    AppendUInt16(out, static_cast<int>(value & 0xFFFF));
}

// std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int Rounded(double value)
{
    return static_cast<int>(std::lround(value));
}

// Collects one glyph's contours in path order; m_current is the pen position in unrounded path
// coordinates, which CubicTo needs as the start of each segment.
class ContourBuilder
{
public:
    // Closing first means every subpath starts a contour of its own.
    void MoveTo(const QPointF& point)
    {
        Close();
        Add(point, true);
        m_current = point;
    }
    void LineTo(const QPointF& point)
    {
        Add(point, true);
        m_current = point;
    }
    void CubicTo(const QPointF& c1, const QPointF& c2, const QPointF& end)
    {
        // The error of one quadratic for a cubic is about sqrt(3)/36 times the cubic's third difference, and falls
        // with the cube of the number of equal pieces.
        const QPointF third = end - 3 * c2 + 3 * c1 - m_current;
        const double error = std::sqrt(3.0) / 36.0 * std::hypot(third.x(), third.y());
        // For example, an error of 9 font units gives cbrt(36) ≈ 3.3, so 4 pieces; an error of 0.2
        // gives cbrt(0.8) ≈ 0.93, so 1 piece.
        const int pieces =
            std::clamp(static_cast<int>(std::ceil(std::cbrt(error / kCurveTolerance))), 1, kMaxPiecesPerCurve);
        const QPointF p0 = m_current;
        for (int piece = 0; piece < pieces; ++piece) {
            const double t0 = static_cast<double>(piece) / pieces;
            const double t1 = static_cast<double>(piece + 1) / pieces;
            const QPointF a = Cubic(p0, c1, c2, end, t0);
            const QPointF d = Cubic(p0, c1, c2, end, t1);
            // CubicSlope is the derivative in t, so a third of the parameter span along each end
            // tangent gives the sub-curve's own inner control points b and c, keeping its ends and
            // tangents.
            const double h = (t1 - t0) / 3.0;
            const QPointF b = a + h * CubicSlope(p0, c1, c2, end, t0);
            const QPointF c = d - h * CubicSlope(p0, c1, c2, end, t1);
            // Each of b and c implies a quadratic control, (3b - a)/2 and (3c - d)/2; their
            // average is used.
            const QPointF control = (3 * (b + c) - (a + d)) / 4;
            Add(control, false);
            Add(d, true);
        }
        // The next segment starts from the cubic's given end point, not from the last computed d.
        m_current = end;
    }
    void Close()
    {
        // The outline closes each contour by returning to its start; TrueType closes contours itself.
        if (m_contour.size() > 1 && m_contour.back().onCurve && m_contour.back().x == m_contour.front().x &&
            m_contour.back().y == m_contour.front().y)
            m_contour.pop_back();
        // A contour left with a single point, such as a lone MoveTo, has no ink and is dropped.
        if (m_contour.size() > 1)
            m_contours.push_back(std::move(m_contour));
        // A moved-from vector is valid but unspecified, so it is emptied explicitly before the
        // next contour.
        m_contour.clear();
    }
    const std::vector<std::vector<OutlinePoint>>& Contours() const { return m_contours; }

private:
    // Bernstein form of the cubic at t in [0, 1].
    static QPointF Cubic(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t)
    {
        const double u = 1 - t;
        return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
    }
    // Derivative of Cubic with respect to t.
    static QPointF CubicSlope(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t)
    {
        const double u = 1 - t;
        return 3 * u * u * (p1 - p0) + 6 * u * t * (p2 - p1) + 3 * t * t * (p3 - p2);
    }
    void Add(const QPointF& point, bool onCurve)
    {
        // Font units, y pointing up.
        const OutlinePoint rounded{Rounded(point.x()), -Rounded(point.y()), onCurve};
        // After rounding, an on-curve point equal to the previous on-curve point adds nothing (a
        // 0.3-unit line collapses onto its start); control points are always kept.
        if (!m_contour.empty() && onCurve && m_contour.back().onCurve && m_contour.back().x == rounded.x &&
            m_contour.back().y == rounded.y)
            return;
        m_contour.push_back(rounded);
    }

    QPointF m_current;
    std::vector<OutlinePoint> m_contour;
    // Finished contours, each with at least two points.
    std::vector<std::vector<OutlinePoint>> m_contours;
};

// QPainterPath stores a cubic as a CurveToElement followed by two CurveToDataElements (second
// control point, end point), so the three are consumed together.
std::vector<std::vector<OutlinePoint>> ContoursOf(const QPainterPath& outline)
{
    ContourBuilder builder;
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element element = outline.elementAt(i);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            builder.MoveTo(element);
            break;
        case QPainterPath::LineToElement:
            builder.LineTo(element);
            break;
        case QPainterPath::CurveToElement:
            // A curve cut short before its two data elements is skipped.
            if (i + 2 < outline.elementCount()) {
                builder.CubicTo(element, outline.elementAt(i + 1), outline.elementAt(i + 2));
                i += 2;
            }
            break;
        // Data elements are normally skipped over by i += 2; a stray one is ignored.
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    // The last contour is not followed by a MoveTo, so it is closed here.
    builder.Close();
    return builder.Contours();
}

struct Table
{
    quint32 tag;
    QByteArray data;
};

// Packs four ASCII characters big-endian: "head" becomes 0x68656164.
quint32 Tag(const char (&name)[5])
{
    return (quint32(quint8(name[0])) << 24) | (quint32(quint8(name[1])) << 16) | (quint32(quint8(name[2])) << 8) |
           quint32(quint8(name[3]));
}

// Sums big-endian 32-bit words modulo 2^32 (unsigned overflow wraps), padding the last word with
// zeros: the three bytes 01 02 03 count as 0x01020300.
quint32 Checksum(const QByteArray& data)
{
    quint32 sum = 0;
    const int size = static_cast<int>(data.size());
    for (int i = 0; i < size; i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < size ? quint8(data[i + k]) : 0u);
        sum += word;
    }
    return sum;
}

QByteArray HeadTable(const QVector<TrueTypeGlyph>& glyphs, const TrueTypeFontMetrics& metrics)
{
    const auto [xMin, yMin, xMax, yMax] = TrueTypeBounds(glyphs);
    QByteArray head;
    AppendUInt32(head, 0x00010000); // version
    AppendUInt32(head, 0x00010000); // font revision
    AppendUInt32(head, 0);          // checksum adjustment, set once the whole font is known
    AppendUInt32(head, 0x5F0F3CF5); // magic number
    AppendUInt16(head, 0x000B);     // baseline at y = 0, left side bearing at x = 0, integer scaling
    AppendUInt16(head, metrics.unitsPerEm);
    head.append(16, '\0'); // created, modified
    AppendUInt16(head, xMin);
    AppendUInt16(head, yMin);
    AppendUInt16(head, xMax);
    AppendUInt16(head, yMax);
    AppendUInt16(head, 0); // mac style
    AppendUInt16(head, 8); // lowest readable size
    AppendUInt16(head, 2); // font direction hint
    // BuildTrueTypeFont writes 32-bit 'loca' offsets, so this flag has to stay 1.
    AppendUInt16(head, 1); // long offsets in 'loca'
    AppendUInt16(head, 0); // glyph data format
    return head;
}

// Glyphs without ink only raise the largest advance; their zero bounds would otherwise distort the
// side-bearing minima.
QByteArray HheaTable(const QVector<TrueTypeGlyph>& glyphs, const TrueTypeFontMetrics& metrics)
{
    int advanceMax = 0, minLeft = 0, minRight = 0, maxExtent = 0;
    for (const TrueTypeGlyph& glyph : glyphs) {
        advanceMax = std::max(advanceMax, glyph.advance);
        if (glyph.contours == 0)
            continue;
        minLeft = std::min(minLeft, glyph.xMin);
        minRight = std::min(minRight, glyph.advance - glyph.xMax);
        maxExtent = std::max(maxExtent, glyph.xMax);
    }
    QByteArray hhea;
    AppendUInt32(hhea, 0x00010000);
    AppendUInt16(hhea, metrics.ascent);
    // The metrics hold the descent as a positive depth, while hhea wants it negative below the
    // baseline.
    AppendUInt16(hhea, -metrics.descent);
    AppendUInt16(hhea, 0); // line gap
    AppendUInt16(hhea, advanceMax);
    AppendUInt16(hhea, minLeft);
    AppendUInt16(hhea, minRight);
    AppendUInt16(hhea, maxExtent);
    AppendUInt16(hhea, 1); // caret slope rise
    AppendUInt16(hhea, 0); // caret slope run
    hhea.append(10, '\0'); // caret offset, four reserved
    AppendUInt16(hhea, 0); // metric data format
    // One full advance and left-bearing pair per glyph, matching what BuildTrueTypeFont writes to
    // 'hmtx'.
    AppendUInt16(hhea, static_cast<int>(glyphs.size()));
    return hhea;
}

// Every glyph here is simple, so only the largest point and contour counts are set and the
// composite limits stay zero.
QByteArray MaxpTable(const QVector<TrueTypeGlyph>& glyphs)
{
    int maxPoints = 0, maxContours = 0;
    for (const TrueTypeGlyph& glyph : glyphs) {
        maxPoints = std::max(maxPoints, glyph.points);
        maxContours = std::max(maxContours, glyph.contours);
    }
    QByteArray maxp;
    AppendUInt32(maxp, 0x00010000);
    AppendUInt16(maxp, static_cast<int>(glyphs.size()));
    AppendUInt16(maxp, maxPoints);
    AppendUInt16(maxp, maxContours);
    AppendUInt16(maxp, 0); // composite points
    AppendUInt16(maxp, 0); // composite contours
    AppendUInt16(maxp, 2); // zones
    maxp.append(16, '\0'); // twilight points .. components depth: no instructions
    return maxp;
}

// Version 3 carries no glyph names; italic angle, underline and the other fields are left zero.
QByteArray PostTable()
{
    QByteArray post;
    AppendUInt32(post, 0x00030000); // no glyph names
    post.append(28, '\0');
    return post;
}

// The directory has to list tables in ascending tag order, so the copy passed in is sorted first.
QByteArray Assemble(std::vector<Table> tables)
{
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
    const int count = static_cast<int>(tables.size());
    // power is the largest power of two not above count: with seven tables, power is 4 and log2 is
    // 2, giving a search range of 64 and a range shift of 112 - 64 = 48.
    int power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray font;
    AppendUInt32(font, 0x00010000);
    AppendUInt16(font, count);
    AppendUInt16(font, power * 16);
    AppendUInt16(font, log2);
    AppendUInt16(font, count * 16 - power * 16);
    // Table data starts after the 12-byte header and one 16-byte record per table: 124 bytes for
    // seven tables.
    quint32 offset = 12 + 16 * count;
    int headOffset = -1;
    for (const Table& table : tables) {
        AppendUInt32(font, table.tag);
        AppendUInt32(font, Checksum(table.data));
        AppendUInt32(font, offset);
        AppendUInt32(font, static_cast<quint32>(table.data.size()));
        if (table.tag == Tag("head"))
            headOffset = static_cast<int>(offset);
        // Each table starts on a 4-byte boundary; the padding appended below keeps the data in
        // step with these offsets.
        offset += (table.data.size() + 3) & ~3;
    }
    for (const Table& table : tables) {
        font.append(table.data);
        font.append(static_cast<int>((4 - table.data.size() % 4) % 4), '\0');
    }
    if (headOffset >= 0) {
        // The sum covers the whole file while head's adjustment field is still zero; storing the
        // constant minus that sum makes the finished file sum to the constant.
        const quint32 adjustment = 0xB1B0AFBAu - Checksum(font);
        for (int k = 0; k < 4; ++k)
            font[headOffset + 8 + k] = static_cast<char>((adjustment >> (24 - 8 * k)) & 0xFF);
    }
    return font;
}

} // namespace

// Glyphs without ink are skipped; if none has ink, xMin is still INT_MAX and the zero box is
// returned.
std::array<int, 4> TrueTypeBounds(const QVector<TrueTypeGlyph>& glyphs)
{
    int xMin = INT_MAX, yMin = INT_MAX, xMax = INT_MIN, yMax = INT_MIN;
    for (const TrueTypeGlyph& glyph : glyphs) {
        if (glyph.contours == 0)
            continue;
        xMin = std::min(xMin, glyph.xMin);
        yMin = std::min(yMin, glyph.yMin);
        xMax = std::max(xMax, glyph.xMax);
        yMax = std::max(yMax, glyph.yMax);
    }
    if (xMin > xMax)
        return {0, 0, 0, 0};
    return {xMin, yMin, xMax, yMax};
}

// An outline with no contours gives empty data and zero bounds, points and contours, which 'loca'
// marks as an empty glyph.
TrueTypeGlyph TrueTypeGlyphFromOutline(const QPainterPath& outline, int advance)
{
    TrueTypeGlyph glyph;
    glyph.advance = advance;
    const std::vector<std::vector<OutlinePoint>> contours = ContoursOf(outline);
    if (contours.empty())
        return glyph;
    glyph.xMin = glyph.yMin = INT_MAX;
    glyph.xMax = glyph.yMax = INT_MIN;
    QByteArray ends, flags, xs, ys;
    // The deltas run on across contour boundaries and start at (0, 0).
    int lastX = 0, lastY = 0;
    for (const std::vector<OutlinePoint>& contour : contours) {
        for (const OutlinePoint& point : contour) {
            glyph.xMin = std::min(glyph.xMin, point.x);
            glyph.yMin = std::min(glyph.yMin, point.y);
            glyph.xMax = std::max(glyph.xMax, point.x);
            glyph.yMax = std::max(glyph.yMax, point.y);
            // Every coordinate as a signed 16-bit step from the last point: no short forms, nothing repeated.
            flags.append(static_cast<char>(point.onCurve ? 0x01 : 0x00));
            AppendUInt16(xs, point.x - lastX);
            AppendUInt16(ys, point.y - lastY);
            lastX = point.x;
            lastY = point.y;
        }
        glyph.points += static_cast<int>(contour.size());
        // endPtsOfContours holds the running index of each contour's last point: contours of 4 and
        // 3 points give 3 and 6.
        AppendUInt16(ends, glyph.points - 1);
    }
    glyph.contours = static_cast<int>(contours.size());
    AppendUInt16(glyph.data, glyph.contours);
    AppendUInt16(glyph.data, glyph.xMin);
    AppendUInt16(glyph.data, glyph.yMin);
    AppendUInt16(glyph.data, glyph.xMax);
    AppendUInt16(glyph.data, glyph.yMax);
    glyph.data += ends;
    AppendUInt16(glyph.data, 0); // no instructions
    glyph.data += flags + xs + ys;
    return glyph;
}

// 'loca' gets one offset per glyph and a final end offset, so glyph i spans entries i to i + 1;
// the padding inside 'glyf' keeps every offset a multiple of 4.
QByteArray BuildTrueTypeFont(const QVector<TrueTypeGlyph>& glyphs, const TrueTypeFontMetrics& metrics)
{
    QByteArray glyf, loca, hmtx;
    for (const TrueTypeGlyph& glyph : glyphs) {
        AppendUInt32(loca, static_cast<quint32>(glyf.size()));
        glyf += glyph.data;
        glyf.append(static_cast<int>((4 - glyf.size() % 4) % 4), '\0');
        AppendUInt16(hmtx, glyph.advance);
        // The left side bearing is the glyph's xMin; a glyph without ink gets 0.
        AppendUInt16(hmtx, glyph.contours == 0 ? 0 : glyph.xMin);
    }
    AppendUInt32(loca, static_cast<quint32>(glyf.size()));
    return Assemble({{Tag("head"), HeadTable(glyphs, metrics)},
                     {Tag("hhea"), HheaTable(glyphs, metrics)},
                     {Tag("maxp"), MaxpTable(glyphs)},
                     {Tag("hmtx"), hmtx},
                     {Tag("loca"), loca},
                     {Tag("glyf"), glyf},
                     {Tag("post"), PostTable()}});
}
