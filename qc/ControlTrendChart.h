#pragma once

#include "qc/ControlTrend.h"

#include <QSizeF>
#include <QString>

class QChart;
class QPainter;
class QRectF;
struct TrendChartFunctions;

// The charts are drawn by a module loaded on first use, so the program starts without Qt Charts and OpenGL. The
// module's functions, or nullptr with `error` set when it cannot be loaded (the functions below then draw nothing
// and the exports fail with that reason).
const TrendChartFunctions* TrendCharts(QString* error = nullptr);

// The Levey-Jennings chart of a control trend: the values in date order joined by a line, each lot's mean and
// ±1, 2 and 3 SD lines across the lot's span, points that break a rule in red, invalid plates as hollow marks.
// Texts come in the current language. The caller owns the chart. Needs a QApplication.
QChart* CreateControlTrendChart(const ControlTrend& trend, const QString& title);

// Draws the chart laid out at `size` (pixels at 96 dpi) into target, as vector graphics.
void PaintControlTrend(QPainter& painter, const QRectF& target, const QSizeF& size, const ControlTrend& trend,
                       const QString& title);

// One A4 landscape page with the chart, 10 mm margins, written by our PDF writer as the report is (its texts
// searchable). Returns false and sets error when the file cannot be written; a file of that name is then left as it
// was.
bool ExportControlTrendPdf(const ControlTrend& trend, const QString& title, const QString& path,
                           QString* error = nullptr);

// The chart as a PNG image of `size` pixels. Returns false and sets error when the file cannot be written.
bool ExportControlTrendPng(const ControlTrend& trend, const QString& title, const QString& path,
                           QString* error = nullptr, const QSize& size = QSize(1600, 900));
