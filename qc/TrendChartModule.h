#pragma once

#include "qc/ControlTrend.h"

#include <QString>

class QChart;
class QPainter;
class QRectF;
class QSizeF;
class QWidget;

// What the chart module offers the program, as one table of functions the module hands out by name. Program and
// module are built together; the version guards against a stale module left beside a newer program.

// The chart's texts in the caller's language.
struct TrendChartTexts
{
    QString mean;       // the legend entry of the mean line
    QString date;       // the time axis' title
    QString violations; // the legend entry of the marks that break a rule
    QString invalid;    // the legend entry of invalid plates
    QString series;     // the legend entry of the values
};

constexpr int kTrendChartModuleVersion = 1;

struct TrendChartFunctions
{
    int version;
    // A new chart of the trend, owned by the caller.
    QChart* (*createChart)(const ControlTrend& trend, const QString& title, const TrendChartTexts& texts);
    // The chart laid out at `size` (pixels at 96 dpi), drawn into target as vector graphics.
    void (*paint)(QPainter& painter, const QRectF& target, const QSizeF& size, const ControlTrend& trend,
                  const QString& title, const TrendChartTexts& texts);
    // A widget that shows charts, antialiased.
    QWidget* (*createView)(QWidget* parent);
    // Shows the chart in a widget from createView, which takes it over; the chart shown before is deleted.
    void (*showChart)(QWidget* view, QChart* chart);
};

// The name the module exports its table under.
#define CORVANE_TREND_CHART_ENTRY "CorvaneTrendChartFunctions"
