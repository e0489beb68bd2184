#pragma once

#include <QByteArray>
#include <QVector>

#include <array>

class QPainterPath;

// One glyph of a TrueType font program: its outline as a 'glyf' entry, in font units with y pointing up.
struct TrueTypeGlyph
{
    QByteArray data; // empty for a glyph without ink (a space)
    int advance = 0;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int points = 0;
    int contours = 0;
};

// Converts a glyph's outline, as QRawFont gives it at a pixel size equal to the font's units per em (y pointing
// down), to a TrueType glyph. Cubic curves become quadratic ones within a small fraction of a font unit, as the
// TrueType format can hold no other.
TrueTypeGlyph TrueTypeGlyphFromOutline(const QPainterPath& outline, int advance);

// The box holding the ink of all glyphs (font units, y up): xMin, yMin, xMax, yMax; zeros when none has ink.
std::array<int, 4> TrueTypeBounds(const QVector<TrueTypeGlyph>& glyphs);

// The vertical metrics a font program carries besides its glyphs, in font units.
struct TrueTypeFontMetrics
{
    int unitsPerEm = 1000;
    int ascent = 880;
    int descent = 120; // positive, below the baseline
};

// A TrueType font program holding exactly `glyphs`, numbered in order (glyph 0 first): the tables a PDF reader needs
// of an embedded font (head, hhea, maxp, hmtx, loca, glyf, post), with checksums.
QByteArray BuildTrueTypeFont(const QVector<TrueTypeGlyph>& glyphs, const TrueTypeFontMetrics& metrics);
