#pragma once

#include "report/StandardCurveDrawing.h"

struct ReportTemplate;

// The result report's standard-curve parts, added to its template only for the standard-curve method, so every other
// report keeps its layout: the curve picture in the OD histogram's place on page 1 with, beside it, the model, the
// weighting, R^2, the parameters and the standards table (level, concentration, mean OD, back-calculated
// concentration, recovery); the calculated-value column becomes the concentration column (with the unit in its
// head) and a dilution column stands before the remarks; the cut-off line of the calculation parameters shows the
// quantification range. Texts in the current language.
void AddStandardCurveSection(ReportTemplate& design, const StandardCurve& curve);

// The picture for the report: the curve with its title and axis title in the current language, and the samples'
// points given as (concentration in the well, response).
StandardCurvePicture StandardCurvePictureOf(const StandardCurve& curve, const QVector<QPointF>& samples);

// "浓度" in the current language with the unit in parentheses when there is one: "Concentration (ng/mL)".
QString ConcentrationHead(const QString& unit);

// The lines beside the picture: "Model 4PL, weights 1/y², R² = 0.9987" and "a = 0.06737  b = 1.301  ...".
QString CurveFitLine(const StandardCurve& curve);
QString CurveParameterLine(const StandardCurve& curve);
