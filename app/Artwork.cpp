/*
 * Paints the program's pictures with QPainter instead of loading image files. Private helpers draw
 * each command icon's white line art in a 32-pixel coordinate space, and PaintAppIcon draws the
 * application mark in a 256-unit space that it scales to the size asked for. Banner, Logo, Icon
 * and ApplicationIcon each create their pixmap, set the render hints and call those helpers. Logo
 * reuses PaintAppIcon inside a saved and translated painter state, so the mark sits beside the
 * name text. No state is kept between calls, and each call paints a new pixmap.
 */
#include "app/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace Artwork {

namespace {

const QColor kWhite(255, 255, 255);

// A new QPixmap's pixels are undefined, so it is filled with transparency first; the line icons
// and the logo leave most pixels unpainted.
QPixmap Transparent(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Round caps and joins keep stroke ends soft; with a round cap, drawPoint in DrawList gives a
// round bullet as wide as the pen.
QPen LinePen(qreal width = 2.0)
{
    return QPen(kWhite, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Reader body 26 x 18 at (3, 9), a stem above it and a base line at y = 31, which is why Icon
// gives this icon 34 rows instead of 32.
void DrawReader(QPainter& p)
{
    p.setPen(LinePen());
    p.drawRoundedRect(QRectF(3, 9, 26, 18), 3, 3);
    // Wells are filled discs with no outline: the pen is switched off and the brush on, then both
    // are swapped back so the stem and base are strokes only.
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    // 3 rows by 5 columns, 4 units apart across and 4.5 down: the first well is at (8, 14) and the
    // last at (24, 23).
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 5; ++col)
            p.drawEllipse(QPointF(8 + col * 4, 14 + row * 4.5), 1.3, 1.3);
    p.setPen(LinePen());
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(16, 2), QPointF(16, 6));
    p.drawLine(QPointF(10, 31), QPointF(22, 31));
}

void DrawFolder(QPainter& p)
{
    p.setPen(LinePen());
    // The back of the folder, with its tab, is an open path; the front is a closed slanted shape
    // from the same corner (4, 26).
    QPainterPath back;
    back.moveTo(4, 26);
    back.lineTo(4, 7);
    back.lineTo(12, 7);
    back.lineTo(15, 10);
    back.lineTo(26, 10);
    back.lineTo(26, 14);
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(4, 26);
    front.lineTo(9, 15);
    front.lineTo(30, 15);
    front.lineTo(25, 26);
    front.closeSubpath();
    p.drawPath(front);
}

void DrawDisk(QPainter& p)
{
    p.setPen(LinePen());
    // The cut from (23, 5) to (27, 9) clips the top-right corner of the disk body.
    QPainterPath body;
    body.moveTo(5, 5);
    body.lineTo(23, 5);
    body.lineTo(27, 9);
    body.lineTo(27, 27);
    body.lineTo(5, 27);
    body.closeSubpath();
    p.drawPath(body);
    p.drawRect(QRectF(10, 5, 11, 7));
    p.drawRoundedRect(QRectF(9, 17, 14, 10), 1, 1);
    p.drawLine(QPointF(18, 7.5), QPointF(18, 9.5));
}

void DrawList(QPainter& p)
{
    p.setPen(LinePen());
    p.drawRoundedRect(QRectF(6, 4, 20, 24), 2, 2);
    // Three rows, each a bullet at x = 10.5 and a line from x = 14 to 22.
    for (int y : {11, 16, 21}) {
        p.drawPoint(QPointF(10.5, y));
        p.drawLine(QPointF(14, y), QPointF(22, y));
    }
}

void DrawHelp(QPainter& p)
{
    p.setPen(LinePen());
    p.drawEllipse(QPointF(16, 16), 12, 12);
    QPainterPath mark;
    mark.moveTo(12, 13);
    // Two cubic curves make the hook of the question mark; the dot below is a filled disc, so the
    // pen is switched off for it.
    mark.cubicTo(12, 8.5, 20.5, 8.5, 20.5, 13);
    mark.cubicTo(20.5, 16, 16, 16, 16, 19.5);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(16, 23.5), 1.5, 1.5);
}

void DrawGlobe(QPainter& p)
{
    p.setPen(LinePen());
    p.drawEllipse(QPointF(16, 16), 12, 12);
    // The 5-wide ellipse is the meridian; the two latitude lines use a thinner 1.5 pen.
    p.drawEllipse(QPointF(16, 16), 5, 12);
    p.drawLine(QPointF(4, 16), QPointF(28, 16));
    p.setPen(LinePen(1.5));
    p.drawLine(QPointF(6, 10), QPointF(26, 10));
    p.drawLine(QPointF(6, 22), QPointF(26, 22));
}

// Rounded blue square holding a 3 x 3 corner of a microplate; one well glows green (a result).
void PaintAppIcon(QPainter& p, int size)
{
    p.setRenderHint(QPainter::Antialiasing);
    // For example, size 32 gives a factor of 0.125, so the 240-unit plate becomes 30 pixels with
    // 6-pixel corners.
    p.scale(size / 256.0, size / 256.0);
    QLinearGradient fill(0, 0, 0, 256);
    fill.setColorAt(0, QColor(0x2A, 0x7F, 0xC9));
    fill.setColorAt(1, QColor(0x0C, 0x4A, 0x8E));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 48, 48);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(QRectF(40, 40, 176, 176), 24, 24);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QPointF centre(80 + col * 48, 80 + row * 48);
            // Only the well in the middle row and the last column is green; the other eight are
            // blue.
            p.setBrush(row == 1 && col == 2 ? QColor(0x3C, 0xB3, 0x71) : QColor(0x1F, 0x57, 0x9C));
            p.drawEllipse(centre, 17, 17);
        }
    }
}

} // namespace

QPixmap Banner(const QSize& size)
{
    // expandedTo keeps the pixmap at least 1 x 1, so an empty or zero size still gives a pixmap
    // that can be painted.
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, pixmap.width(), 0);
    fill.setColorAt(0, QColor(0x0B, 0x3F, 0x7A));
    fill.setColorAt(0.55, QColor(0x16, 0x5D, 0xA6));
    fill.setColorAt(1, QColor(0x1E, 0x6F, 0xBA));
    p.fillRect(pixmap.rect(), fill);
    // A few soft light discs, like wells seen out of focus.
    const int w = pixmap.width();
    const int h = pixmap.height();
    const struct
    {
        qreal x, y, r;
        int alpha;
    } discs[] = {{0.30, 0.1, 0.9, 28}, {0.42, 1.0, 0.7, 22}, {0.58, 0.3, 1.1, 18}, {0.75, 0.9, 0.8, 20}};
    for (const auto& d : discs) {
        const QPointF centre(w * d.x, h * d.y);
        QRadialGradient glow(centre, h * d.r);
        glow.setColorAt(0, QColor(255, 255, 255, d.alpha));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(centre, h * d.r, h * d.r);
    }
    // A faint one-pixel line along the bottom edge.
    p.fillRect(QRect(0, h - 1, w, 1), QColor(255, 255, 255, 40));
    return pixmap;
}

QPixmap Logo()
{
    QPixmap pixmap = Transparent(176, 44);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // PaintAppIcon scales the painter; restore undoes that and the translate, so the text is not
    // drawn at 40/256 of its size.
    p.save();
    p.translate(2, 2);
    PaintAppIcon(p, 40);
    p.restore();
    QFont name(QStringLiteral("DejaVu Sans"));
    // Pixel sizes keep the text inside the fixed 176 x 44 pixmap whatever the screen's resolution.
    name.setPixelSize(21);
    name.setBold(true);
    p.setFont(name);
    p.setPen(kWhite);
    p.drawText(QRect(50, 1, 126, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Corvane"));
    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(10);
    line.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    p.setFont(line);
    p.setPen(QColor(0xCF, 0xE6, 0xF8));
    p.drawText(QRect(51, 27, 125, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VET ELISA"));
    return pixmap;
}

QPixmap Icon(CommandIcon which)
{
    // Only the reader icon is 34 pixels high.
    QPixmap pixmap = Transparent(32, which == CommandIcon::Reading ? 34 : 32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Every enumerator has a case; a value outside them would return the pixmap transparent.
    switch (which) {
    case CommandIcon::Reading:
        DrawReader(p);
        break;
    case CommandIcon::OpenData:
        DrawFolder(p);
        break;
    case CommandIcon::SaveData:
        DrawDisk(p);
        break;
    case CommandIcon::Help:
        DrawHelp(p);
        break;
    case CommandIcon::Language:
        DrawGlobe(p);
        break;
    case CommandIcon::Records:
        DrawList(p);
        break;
    }
    return pixmap;
}

QIcon ApplicationIcon()
{
    QIcon icon;
    // The sizes a window's title bar and task switcher use. Launchers and menus take the large ones from the
    // installed scalable icon, so painting 128 and 256 pixels here (most of the work) would only slow the start.
    for (int size : {16, 24, 32, 48, 64}) {
        // Each size is painted on its own instead of being scaled down from one pixmap, so every
        // size is antialiased at its own resolution.
        QPixmap pixmap = Transparent(size, size);
        QPainter p(&pixmap);
        PaintAppIcon(p, size);
        // Painting ends before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace Artwork
