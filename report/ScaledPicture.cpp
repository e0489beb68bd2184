/*
 * Converts the picture's paper size to whole 1/96-inch units, then maps that unit box onto the
 * target, so the paint callback draws in fixed units at any device resolution.
 */
#include "report/ScaledPicture.h"

#include "report/ReportFonts.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr double kMmPerInch = 25.4;

} // namespace

void PaintScaledPicture(QPainter& painter, const QRectF& target, const QSizeF& pictureMm,
                        const std::function<void(QPainter&, const QSizeF&)>& paint)
{
    // Example: 106 mm becomes round(106 / 25.4 × 96) = 401 units.
    const QSizeF size(std::round(pictureMm.width() / kMmPerInch * 96.0),
                      std::round(pictureMm.height() / kMmPerInch * 96.0));
    if (size.isEmpty() || target.isEmpty())
        return;
    EnsureReportFonts();
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(target, Qt::white);
    painter.translate(target.topLeft());
    painter.scale(target.width() / size.width(), target.height() / size.height());
    paint(painter, size);
    painter.restore();
}
