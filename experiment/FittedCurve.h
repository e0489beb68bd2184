#pragma once

#include "experiment/CurveModel.h"

#include <QPointF>
#include <QVector>

#include <optional>

// A standard curve with its parameters: the response at a concentration and its inverse, the concentration at a
// response. A value type; the fit (CurveFit) makes it.
class FittedCurve
{
public:
    // Where a response lies against the curve: within its range, or beyond the end of the low (or high)
    // concentrations, where the curve gives no concentration or one below (above) every standard's.
    enum class Side { Within, Below, Above };

    struct Reading
    {
        std::optional<double> concentration; // none when the response lies outside what the curve can reach
        Side side = Side::Within;            // Below/Above exactly when there is no concentration
    };

    // 4PL (g = 1) or 5PL, in the form y = d + (a - d) / (1 + (x/c)^b)^g with b, c, g > 0: a is the response at zero
    // concentration, d the response at infinite concentration.
    static FittedCurve Logistic(CurveModel model, double a, double b, double c, double d, double g);
    // Linear, semi-log or log-log with intercept k0 and slope k1 (see CurveModel).
    static FittedCurve Line(CurveModel model, double k0, double k1);
    // Point-to-point through (concentration, mean response) nodes, concentrations positive and increasing.
    static FittedCurve Nodes(const QVector<QPointF>& nodes);

    CurveModel Model() const { return m_model; }
    double A() const { return m_p[0]; }
    double B() const { return m_p[1]; }
    double C() const { return m_p[2]; }
    double D() const { return m_p[3]; }
    double G() const { return m_p[4]; }
    double K0() const { return m_p[0]; }
    double K1() const { return m_p[1]; }
    const QVector<QPointF>& NodePoints() const { return m_nodes; }
    bool IsLogistic() const { return m_model == CurveModel::FourParameter || m_model == CurveModel::FiveParameter; }

    // The response at concentration x; NaN where the curve is not defined (x <= 0 on a log axis, outside the
    // nodes of a point-to-point curve, x < 0 otherwise).
    double Response(double x) const;
    // The concentration whose response is y. A response at or beyond an asymptote, or one that would need a
    // negative concentration, has none.
    Reading ConcentrationAt(double y) const;
    // Whether the response grows with the concentration (a sandwich assay) rather than falls (competitive).
    bool Rising() const;

private:
    FittedCurve() = default;
    Reading LogisticInverse(double y) const;
    Reading NodesInverse(double y) const;

    CurveModel m_model = CurveModel::FourParameter;
    double m_p[5] = {0, 0, 0, 0, 1};
    QVector<QPointF> m_nodes;
};
