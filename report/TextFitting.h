#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPaintDevice;

// How a cell's text is made to fit its box; in every case nothing is drawn outside the box and a text that still
// does not fit ends in "…" where it is cut.
enum class TextFit {
    Wrap,           // break lines at word boundaries (anywhere in a word that is too long)
    ShrinkThenWrap, // one line, the font shrunk as far as the floor; at the floor, wrapped
    ShrinkThenElide // one line, the font shrunk as far as the floor; at the floor, cut short
};

// The text as it is to be drawn: lines separated by "\n", to be drawn without word wrap.
struct FittedText
{
    QFont font;
    QString text;
    bool shortened = false; // the text was cut and ends in "…"
};

// Fits text into a box of the given size (device pixels of `device`, or of the screen when null). The font comes
// in at its full size; `floorScale` (at most 1) is the smallest fraction of it that shrinking may reach. Explicit
// line breaks (CR, LF, CRLF) are kept by Wrap and ShrinkThenWrap and become blanks for ShrinkThenElide.
FittedText FitText(const QString& text, const QFont& font, const QSizeF& box, TextFit fit, double floorScale,
                   QPaintDevice* device);
