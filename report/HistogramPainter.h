#pragma once

#include "experiment/HistogramData.h"

#include <QRectF>
#include <QString>

class QPainter;

// Draws the OD distribution histogram into a rectangle of a page. The report's own drawing is HistogramDrawing;
// tests put a marker in its place to see where the picture goes.
class HistogramPainter
{
public:
    virtual ~HistogramPainter() = default;

    // Paints the whole target rectangle (in the painter's coordinates) opaquely; pictureMm is the picture's size on
    // the paper, whatever the scale of the output. Must be repeatable: a page may be painted any number of times
    // (preview, print, exports).
    virtual void Paint(QPainter& painter, const QRectF& target, const QSizeF& pictureMm, const HistogramData& data,
                       const QString& title) const = 0;
};
