#pragma once

#include "report/HistogramPainter.h"

class QChart;

// The OD distribution histogram as a Qt Charts chart: one bar series in the accent colour, each bar marked with
// its count, the bottom axis labelled with the bars' upper class edges, the left axis with counts, no legend, the
// title in `title`. The caller owns the chart. Needs a QApplication.
QChart* CreateHistogramChart(const HistogramData& data, const QString& title);

// Draws the chart into the report's picture area as vector graphics, at the target device's own resolution. The
// chart is laid out at the picture's size in 1/96-inch units, so its fonts keep their pixel sizes relative to the
// page.
class ChartHistogramPainter final : public HistogramPainter
{
public:
    void Paint(QPainter& painter, const QRectF& target, const QSizeF& pictureMm, const HistogramData& data,
               const QString& title) const override;
};
