/*
 * Caches, for the whole process, glyph outlines converted to TrueTypeGlyph, keyed by face key and
 * glyph index. Instance returns the one store. FaceKey builds the face part of the key. Glyph
 * looks up a glyph under the mutex, and on a miss converts it from the design font and records it.
 */
#include "report/PdfGlyphStore.h"

#include <QPainterPath>

#include <cmath>

PdfGlyphStore& PdfGlyphStore::Instance()
{
    static PdfGlyphStore store;
    return store;
}

QString PdfGlyphStore::FaceKey(const QRawFont& font)
{
    // Faces are told apart only by family, style name, weight and style. Two fonts that match in
    // all four share their cached glyphs.
    return font.familyName() + QLatin1Char('|') + font.styleName() + QLatin1Char('|') + QString::number(font.weight()) +
           QLatin1Char('|') + QString::number(static_cast<int>(font.style()));
}

TrueTypeGlyph PdfGlyphStore::Glyph(const QString& faceKey, quint32 glyph, const QRawFont& designFont)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto face = m_faces.constFind(faceKey);
        if (face != m_faces.constEnd()) {
            const auto found = face->constFind(glyph);
            if (found != face->constEnd())
                return *found;
        }
    }
    // The conversion runs without the lock. Two threads missing on the same glyph may both convert
    // it, and the later insert replaces the earlier one.
    QPointF advance;
    designFont.advancesForGlyphIndexes(&glyph, &advance, 1, QRawFont::UseDesignMetrics);
    // The advance is taken in design metrics and rounded to a whole unit.
    const TrueTypeGlyph converted =
        TrueTypeGlyphFromOutline(designFont.pathForGlyph(glyph), static_cast<int>(std::lround(advance.x())));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faces[faceKey].insert(glyph, converted);
    return converted;
}
