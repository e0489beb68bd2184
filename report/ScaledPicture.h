#pragma once

#include <QRectF>
#include <QSizeF>

#include <functional>

class QPainter;

// Paints a report picture into target: its own size is pictureMm in 1/96-inch units, rounded to whole units, scaled
// to the target on white, clipped and antialiased, so its fonts keep their pixel sizes relative to the page at any
// output resolution. Paints nothing for an empty size or target.
void PaintScaledPicture(QPainter& painter, const QRectF& target, const QSizeF& pictureMm,
                        const std::function<void(QPainter&, const QSizeF&)>& paint);
