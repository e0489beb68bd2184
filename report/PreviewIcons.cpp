/*
 * Draws the preview toolbar's pictures in code on a 16 by 16 grid of logical pixels.
 * PreviewIconImage has Paint draw each picture twice, at scale 1 and 2, and puts both pixmaps into
 * one QIcon, from which Qt picks the one that suits the screen's pixel density. Paint gives its
 * pixmap a device pixel ratio equal to the scale, so each shape helper draws in the same 16-unit
 * coordinates at either size, and it picks the helper from the enum.
 */
#include "report/PreviewIcons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor kInk(60, 60, 60);
const QColor kAccent(228, 109, 10);
const QColor kBlue(12, 103, 174);

// A sheet of paper with a folded corner and a coloured band carrying a short word.
void PaintDocument(QPainter& p, const QColor& band, const QString& word)
{
    QPainterPath sheet;
    sheet.moveTo(3, 1);
    sheet.lineTo(10, 1);
    sheet.lineTo(13, 4);
    sheet.lineTo(13, 15);
    sheet.lineTo(3, 15);
    sheet.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.drawLine(QPointF(10, 1), QPointF(10, 4));
    p.drawLine(QPointF(10, 4), QPointF(13, 4));
    // The band reaches from x 1 to 15, past both sides of the sheet, and the word is centred in
    // the same rectangle; a 5-pixel bold font keeps three capitals inside its 14 units.
    p.fillRect(QRectF(1, 8, 14, 6), band);
    QFont font;
    font.setPixelSize(5);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 8, 14, 6), Qt::AlignCenter, word);
}

void PaintPrinter(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    // Coordinates ending in .5 put the centre of a 1-wide pen on a pixel centre, so at scale 1 the
    // outline covers whole pixels instead of blurring over two.
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
    p.fillRect(QRectF(11.5, 8, 1.5, 1.5), QColor(40, 160, 60));
}

void PaintMagnifier(QPainter& p, bool plus)
{
    p.setPen(QPen(kInk, 1.4));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    p.setPen(QPen(kBlue, 1.4));
    p.drawLine(QPointF(3.8, 6), QPointF(8.2, 6));
    if (plus)
        p.drawLine(QPointF(6, 3.8), QPointF(6, 8.2));
}

void PaintDisk(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
    p.fillRect(QRectF(4, 2, 8, 5), Qt::white);
    p.fillRect(QRectF(9, 3, 2, 3), kInk);
    p.fillRect(QRectF(3.5, 9, 9, 5), QColor(230, 230, 230));
}

QPixmap Paint(PreviewIcon icon, int scale)
{
    // At scale 2 the pixmap has 32 by 32 device pixels, but with the ratio set the painter still
    // sees 16 by 16 units.
    QPixmap pixmap(16 * scale, 16 * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // There is no default case: a value outside the six listed leaves the pixmap transparent.
    switch (icon) {
    case PreviewIcon::Print:
        PaintPrinter(p);
        break;
    case PreviewIcon::Pdf:
        PaintDocument(p, QColor(200, 30, 30), QStringLiteral("PDF"));
        break;
    case PreviewIcon::Jpg:
        PaintDocument(p, kAccent, QStringLiteral("JPG"));
        break;
    case PreviewIcon::ZoomIn:
        PaintMagnifier(p, true);
        break;
    case PreviewIcon::ZoomOut:
        PaintMagnifier(p, false);
        break;
    case PreviewIcon::Save:
        PaintDisk(p);
        break;
    }
    return pixmap;
}

} // namespace

QIcon PreviewIconImage(PreviewIcon icon)
{
    QIcon result;
    result.addPixmap(Paint(icon, 1));
    result.addPixmap(Paint(icon, 2));
    return result;
}
