/*
 * Keeps one process-wide cache of converted glyphs for each font face, guarded by one mutex so
 * that documents on several threads share it. Glyph looks up the face and creates its entry from
 * the font's 'hhea' and 'hmtx' tables the first time the face is seen. It returns a stored glyph
 * when there is one; otherwise it converts the outline outside the lock, using the advance from
 * Advance, and stores the result.
 */
#include "pdf/PdfGlyphStore.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

// A function-local static is built once, on the first call, even when several threads make that
// call together.
PdfGlyphStore& PdfGlyphStore::Instance()
{
    static PdfGlyphStore store;
    return store;
}

QString PdfGlyphStore::FaceKey(const QRawFont& font)
{
    // Two installed files may name the same family and style with different glyphs: the header's checksum and
    // dates tell the files apart.
    const QByteArray header = font.fontTable("head");
    return font.familyName() + QLatin1Char('|') + font.styleName() + QLatin1Char('|') + QString::number(font.weight()) +
           QLatin1Char('|') + QString::number(static_cast<int>(font.style())) + QLatin1Char('|') +
           QString::fromLatin1(header.mid(8, 4).toHex()) + QString::fromLatin1(header.mid(20, 16).toHex());
}

int PdfGlyphStore::Advance(const Face& face, quint32 glyph, const QRawFont& designFont)
{
    // Read from the font's table: asking the font engine loads the whole glyph once more.
    if (face.longMetrics > 0 && face.horizontalMetrics.size() >= 4 * face.longMetrics) {
        // Glyphs past the last long entry take its advance, as in the TrueType metrics table. With
        // 3 long metrics, glyph 7 reads entry 2 at byte 8, and the advance is that entry's first
        // big-endian 16-bit value, in font units.
        const int entry = static_cast<int>(std::min<quint32>(glyph, static_cast<quint32>(face.longMetrics - 1)));
        const auto* bytes = reinterpret_cast<const uchar*>(face.horizontalMetrics.constData()) + 4 * entry;
        return (bytes[0] << 8) | bytes[1];
    }
    QPointF advance;
    designFont.advancesForGlyphIndexes(&glyph, &advance, 1, QRawFont::UseDesignMetrics);
    return static_cast<int>(std::lround(advance.x()));
}

TrueTypeGlyph PdfGlyphStore::Glyph(const QString& faceKey, quint32 glyph, const QRawFont& designFont)
{
    Face face;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto known = m_faces.find(faceKey);
        if (known == m_faces.end()) {
            Face added;
            const QByteArray header = designFont.fontTable("hhea");
            if (header.size() >= 36) {
                const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
                // The count of long metrics sits at bytes 34-35 of 'hhea'. A shorter or missing
                // table leaves longMetrics at 0, so Advance asks the font engine instead.
                added.longMetrics = (bytes[34] << 8) | bytes[35];
                added.horizontalMetrics = designFont.fontTable("hmtx");
            }
            known = m_faces.insert(faceKey, added);
        }
        const auto found = known->glyphs.constFind(glyph);
        if (found != known->glyphs.constEnd())
            return *found;
        face.horizontalMetrics = known->horizontalMetrics;
        face.longMetrics = known->longMetrics;
    }
    // The conversion runs outside the lock so other threads are not held up, and the metrics were
    // copied out first because an insert into m_faces may move the entry. Two threads may both
    // convert one glyph; the later insert replaces the earlier.
    const TrueTypeGlyph converted =
        TrueTypeGlyphFromOutline(designFont.pathForGlyph(glyph), Advance(face, glyph, designFont));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faces[faceKey].glyphs.insert(glyph, converted);
    return converted;
}
