#pragma once

#include <QByteArray>

// Qt's PDF writer maps every embedded glyph back to the lowest code point for which the font draws it. Fonts share
// glyphs between look-alike characters: Noto Sans CJK draws 羊 and the radical ⽺ with one glyph, the space and the
// tab with another. Text copied or searched in the PDF would then differ from the printed text (羊 → ⽺, 方 → ⽅,
// space → tab).

// The character the text layer should carry for a glyph whose lowest code point is `codePoint`: the unified
// ideograph of a CJK radical that has one, a space for a tab, the ideographic space for the em space, the en dash
// for the figure dash, the CJK angle brackets for the old angle brackets; `codePoint` itself otherwise.
char32_t PrintedCharacterFor(char32_t codePoint);

// Rewrites the entries of every to-Unicode map in the document that name such a look-alike. Single entries are
// replaced in place (same length); a run of consecutive code points that holds a look-alike is written out as a
// list, and the stream's length, the cross-reference table and "startxref" move with it. A file whose structure is
// not the plain one Qt writes keeps its runs as they are. Returns the number of entries and runs changed.
int RepairToUnicodeMaps(QByteArray& pdf);
