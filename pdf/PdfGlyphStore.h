#pragma once

#include "pdf/TrueTypeSubset.h"

#include <QHash>
#include <QRawFont>
#include <QString>

#include <mutex>

// The glyphs PDF documents embed, converted once per process and shared by every document and thread: a batch of
// reports converts each glyph of its texts once, not once per report.
class PdfGlyphStore
{
public:
    static PdfGlyphStore& Instance();

    // A name for the font face of `font` (family, style, weight, and which file holds it), the same at every size.
    static QString FaceKey(const QRawFont& font);

    // The glyph `glyph` of the face `faceKey`, converted from `designFont` (that face at a pixel size equal to its
    // units per em) the first time it is asked for.
    TrueTypeGlyph Glyph(const QString& faceKey, quint32 glyph, const QRawFont& designFont);

private:
    struct Face
    {
        QHash<quint32, TrueTypeGlyph> glyphs;
        QByteArray horizontalMetrics; // the face's 'hmtx' table
        int longMetrics = 0;          // how many of its entries hold an advance
    };

    PdfGlyphStore() = default;
    static int Advance(const Face& face, quint32 glyph, const QRawFont& designFont);

    std::mutex m_mutex;
    QHash<QString, Face> m_faces;
};
