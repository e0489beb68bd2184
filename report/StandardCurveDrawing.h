#pragma once

#include "experiment/StandardCurve.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;

// What the report's standard-curve picture shows: every standard well, the fitted curve, and the samples read off
// it.
struct StandardCurvePicture
{
    StandardCurve curve;
    QVector<QPointF> samples; // (concentration in the well, response) of each sample that has a concentration
    QString title;
    QString concentrationAxis; // the bottom axis's title, e.g. "Concentration (ng/mL)"
};

// Draws the picture with QPainter into target (in the painter's coordinates), opaquely: standard wells as filled
// dots (hollow grey where the model left them out), the curve as a line, samples as crosses on it. The bottom axis is
// logarithmic for every model but the straight line, the left axis for the log-log model; a zero standard on a log
// axis stands in its own slot at the axis' start, marked "0". pictureMm is the picture's size on paper, so fonts
// keep their size at any output resolution. Needs no QApplication; repeatable.
void PaintStandardCurve(QPainter& painter, const QRectF& target, const QSizeF& pictureMm,
                        const StandardCurvePicture& picture);

// One axis of the picture: its range in plot units (log10 of the value on a log axis) and its tick values.
struct CurveAxis
{
    bool logarithmic = false;
    double low = 0;        // in plot units
    double high = 1;       // in plot units
    QVector<double> ticks; // values, not plot units
};

// The bottom axis for the standards' concentrations, the left axis for the responses.
CurveAxis ConcentrationAxis(const StandardCurve& curve);
CurveAxis ResponseAxis(const StandardCurve& curve);
