#pragma once

#include "calc/CurveFit.h"
#include "experiment/StandardCurve.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// One level of the standard series as the plate holds it: its nominal concentration and its wells' blank-corrected
// responses (with the wells' names, in plate order).
struct StandardLevel
{
    QString id; // "STD1", "STD2", ...
    double concentration = 0;
    QStringList wellNames;
    QVector<double> responses;
};

// The outcome of fitting the curve of a plate: a curve, or the problem that stopped it.
struct StandardCurveFit
{
    CurveFitResult::Problem problem = CurveFitResult::Problem::None;
    int neededLevels = 0;
    QString wellName; // the well behind NonPositiveResponse
    CurveFitResult::Degeneracy degenerate;
    std::optional<StandardCurve> curve;

    bool Ok() const { return curve.has_value(); }
};

// Fits the model through every well of every level; levels in increasing concentration order.
StandardCurveFit FitStandardCurve(const QVector<StandardLevel>& levels, CurveModel model, CurveWeighting weighting,
                                  const QString& unit = QString());
