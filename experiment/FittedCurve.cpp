/*
 * Evaluates a fitted standard curve both ways: the response at a concentration and the
 * concentration at a response. The factories fill one parameter array, read as a, b, c, d, g by
 * the logistic models and as intercept and slope by the line models, or store nodes for
 * point-to-point. ConcentrationAt dispatches on the model; every inverse reports a response the
 * curve cannot reach as Below or Above, using Rising to tell which end is which. The log-space
 * helpers keep the logistic formulas finite where powers of extreme parameters would overflow.
 */
#include "experiment/FittedCurve.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Turns a computed concentration into a Reading: NaN reads as below the curve, an infinity (of
// either sign) as above, e.g. pow(10, 400) gives infinity and so Above.
FittedCurve::Reading Found(double x)
{
    if (std::isnan(x))
        return {std::nullopt, FittedCurve::Side::Below};
    if (std::isinf(x))
        return {std::nullopt, FittedCurve::Side::Above};
    return {x, FittedCurve::Side::Within};
}

// ln(1 + e^s) without overflow for any s.
double LogOnePlusExp(double s)
{
    // For s = 800, e^s overflows, but 800 + log1p(e^-800) returns 800.
    return s > 0 ? s + std::log1p(std::exp(-s)) : std::log1p(std::exp(s));
}

// ln(e^t - 1) for t > 0 without overflow.
double LogExpMinusOne(double t)
{
    // Near zero expm1 stays accurate: t = 1e-10 gives about -23.03, where log(exp(t) - 1) would
    // lose most digits.
    return t > 1 ? t + std::log1p(-std::exp(-t)) : std::log(std::expm1(t));
}

} // namespace

FittedCurve FittedCurve::Logistic(CurveModel model, double a, double b, double c, double d, double g)
{
    FittedCurve curve;
    curve.m_model = model;
    curve.m_p[0] = a;
    curve.m_p[1] = b;
    curve.m_p[2] = c;
    curve.m_p[3] = d;
    // A 4PL curve always gets g = 1, whatever is passed.
    curve.m_p[4] = model == CurveModel::FourParameter ? 1.0 : g;
    return curve;
}

FittedCurve FittedCurve::Line(CurveModel model, double k0, double k1)
{
    FittedCurve curve;
    curve.m_model = model;
    curve.m_p[0] = k0;
    curve.m_p[1] = k1;
    return curve;
}

FittedCurve FittedCurve::Nodes(const QVector<QPointF>& nodes)
{
    FittedCurve curve;
    curve.m_model = CurveModel::PointToPoint;
    curve.m_nodes = nodes;
    return curve;
}

double FittedCurve::Response(double x) const
{
    // Negative concentrations are never defined; zero is excluded only on models with a log
    // concentration axis.
    if (x < 0 || (x == 0 && UsesLogConcentration(m_model)))
        return kNaN;
    switch (m_model) {
    case CurveModel::FourParameter:
    case CurveModel::FiveParameter:
        // (1 + (x/c)^b)^-g as exp(-g ln(1 + e^s)), s = b ln(x/c): finite for every b, c and g a fit returns.
        return D() + (A() - D()) * std::exp(-G() * LogOnePlusExp(B() * (std::log(x) - std::log(C()))));
    case CurveModel::Linear:
        return K0() + K1() * x;
    case CurveModel::SemiLog:
        return K0() + K1() * std::log10(x);
    case CurveModel::LogLog:
        return std::pow(10.0, K0() + K1() * std::log10(x));
    case CurveModel::PointToPoint:
        break;
    }
    if (m_nodes.size() < 2 || x < m_nodes.first().x() || x > m_nodes.last().x())
        return kNaN;
    // Interpolation is linear in log10 concentration: nodes (1, 0.2) and (10, 1.2) give 0.7 at x =
    // 3.162.
    const double t = std::log10(x);
    for (int i = 1; i < m_nodes.size(); ++i) {
        if (x <= m_nodes[i].x()) {
            const double t0 = std::log10(m_nodes[i - 1].x());
            const double t1 = std::log10(m_nodes[i].x());
            return m_nodes[i - 1].y() + (m_nodes[i].y() - m_nodes[i - 1].y()) * (t - t0) / (t1 - t0);
        }
    }
    return m_nodes.last().y();
}

bool FittedCurve::Rising() const
{
    switch (m_model) {
    case CurveModel::FourParameter:
    case CurveModel::FiveParameter:
        return D() > A();
    case CurveModel::PointToPoint:
        return m_nodes.size() >= 2 && m_nodes.last().y() > m_nodes.first().y();
    default:
        return K1() > 0;
    }
}

FittedCurve::Reading FittedCurve::ConcentrationAt(double y) const
{
    switch (m_model) {
    case CurveModel::FourParameter:
    case CurveModel::FiveParameter:
        return LogisticInverse(y);
    case CurveModel::PointToPoint:
        return NodesInverse(y);
    case CurveModel::Linear: {
        const double x = (y - K0()) / K1();
        // A line reaching y only below zero concentration reports Below rather than a negative
        // value.
        return x < 0 ? Reading{std::nullopt, Side::Below} : Found(x);
    }
    case CurveModel::SemiLog:
        return Found(std::pow(10.0, (y - K0()) / K1()));
    case CurveModel::LogLog:
        if (y <= 0)
            return {std::nullopt, Rising() ? Side::Below : Side::Above};
        return Found(std::pow(10.0, (std::log10(y) - K0()) / K1()));
    }
    return {std::nullopt, Side::Below};
}

FittedCurve::Reading FittedCurve::LogisticInverse(double y) const
{
    // Between a and d exactly when (a - d) / (y - d) > 1; at or beyond a lies the zero concentration.
    const bool rising = Rising();
    // Example, rising with a = 0.1 and d = 2: y = 0.05 is Below, y = 2.5 is Above.
    if (rising ? y <= A() : y >= A())
        return {std::nullopt, Side::Below};
    if (rising ? y >= D() : y <= D())
        return {std::nullopt, Side::Above};
    // r = (y - d) / (a - d) in (0, 1) is (1 + (x/c)^b)^-g; solved in logs, since 1/g and 1/b may be huge.
    const double logR = std::log1p((y - A()) / (A() - D()));
    const double t = -logR / G(); // ln(1 + (x/c)^b) > 0
    // Catches t lost to underflow or NaN from extreme g, which the log below cannot take.
    if (!(t > 0))
        return {std::nullopt, Side::Below};
    return Found(std::exp(std::log(C()) + LogExpMinusOne(t) / B()));
}

FittedCurve::Reading FittedCurve::NodesInverse(double y) const
{
    if (m_nodes.size() < 2)
        return {std::nullopt, Side::Below};
    const bool rising = Rising();
    // Orders two responses along the curve's direction, so one comparison serves rising and
    // falling nodes.
    const auto before = [rising](double y0, double y1) { return rising ? y0 < y1 : y0 > y1; };
    if (before(y, m_nodes.first().y()))
        return {std::nullopt, Side::Below};
    if (before(m_nodes.last().y(), y))
        return {std::nullopt, Side::Above};
    for (int i = 1; i < m_nodes.size(); ++i) {
        const QPointF& p0 = m_nodes[i - 1];
        const QPointF& p1 = m_nodes[i];
        // The first node at or past y bounds the segment; e.g. nodes (1, 0.2) and (10, 1.2) with y
        // = 0.7 give t = 0.5 and 3.162.
        if (!before(p1.y(), y)) {
            const double t0 = std::log10(p0.x());
            const double t1 = std::log10(p1.x());
            const double t = t0 + (t1 - t0) * (y - p0.y()) / (p1.y() - p0.y());
            return Found(std::pow(10.0, t));
        }
    }
    return Found(m_nodes.last().x());
}
