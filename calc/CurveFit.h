#pragma once

#include "experiment/FittedCurve.h"

#include <QVector>

#include <optional>

// One standard well: its nominal concentration and its blank-corrected response.
struct StandardWell
{
    double concentration = 0;
    double response = 0;
};

// The outcome of fitting a curve through standard wells.
struct CurveFitResult
{
    enum class Problem {
        None,
        TooFewLevels,        // fewer distinct levels take part than the model needs (neededLevels)
        NonPositiveResponse, // a weighted fit met a well whose response is 0 or below (wellIndex)
        NotConverged,        // the least-squares iteration found no minimum
        FlatCurve,           // the responses, or the fitted curve, do not change with the concentration
        NotMonotonic,        // point-to-point: the level means do not rise or fall steadily
        Degenerate,          // a logistic fit whose parameter lies where the standards cannot support it (degenerate)
    };

    // With Degenerate: which parameter ('b' the slope, 'c' the midpoint, 'g' the asymmetry), its value and the
    // bounds the standards support.
    struct Degeneracy
    {
        char parameter = 0;
        double value = 0;
        double low = 0;
        double high = 0;
    };

    Problem problem = Problem::None;
    int neededLevels = 0; // with TooFewLevels
    int wellIndex = -1;   // with NonPositiveResponse: index into the wells given
    Degeneracy degenerate;
    std::optional<FittedCurve> curve;
    // R^2 = 1 - SSres/SStot on the response scale over the wells that took part, unweighted.
    double rSquared = 0;
    // Indices of the wells left out because the model cannot take them: a zero concentration on a log axis, a
    // response of 0 or below in a log-log fit.
    QVector<int> leftOut;

    bool Ok() const { return problem == Problem::None; }
};

// Fits the model through every well (not through level means, except point-to-point, which joins the level means)
// by weighted least squares. A logistic fit is refused as Degenerate when its midpoint c lies more than a hundred
// times beyond the positive levels, when a 5PL's g leaves [0.05, 20], or when the curve rises (falls) from 1 % to 99 %
// of its span within less than the closest two positive levels' ratio: between two levels, where no standard shows it.
// The logistic models are fitted by GSL's nonlinear least squares from starting values taken from the data; the line
// models by GSL's weighted linear regression. Point-to-point takes no weights.
CurveFitResult FitCurve(const QVector<StandardWell>& wells, CurveModel model, CurveWeighting weighting);
