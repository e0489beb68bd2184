/*
 * Fits a standard curve to standard wells and returns either the curve or the reason it cannot be
 * used. FitCurve drops wells that a model's log axes cannot take, checks the level count, flat
 * responses and positive responses for weighting, then dispatches by model. Logistic models go to
 * a GSL trust-region least-squares fit over (a, d, ln c, ln b, ln g) with an analytic Jacobian,
 * line models to GSL weighted linear regression on transformed axes, and point-to-point to the
 * level means. A fitted curve is then tested for flatness and, if logistic, for parameters the
 * standards cannot support, before its R² is computed.
 */
#include "calc/CurveFit.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_fit.h>
#include <gsl/gsl_multifit_nlinear.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// The wells that take part in the fit, with their weights.
struct FitData
{
    // Parallel arrays, one entry per well that takes part: concentration, response and the weight
    // applied to its residual.
    QVector<double> x;
    QVector<double> y;
    QVector<double> w;
};

// GSL's default handler aborts the process on any error; every status is checked here instead.
void SilenceGsl()
{
    // call_once makes the switch a single process-wide change, even when fits start on several
    // threads.
    static std::once_flag once;
    std::call_once(once, [] { gsl_set_error_handler_off(); });
}

// (concentration, mean response) of each distinct concentration, concentrations increasing.
QVector<QPointF> LevelMeans(const FitData& data)
{
    // Wells are grouped by exact equality of concentration. For x = {1, 1, 2} with y = {0.2, 0.4,
    // 0.9} the result is (1, 0.3), (2, 0.9). Sorting comes after the averaging so that counts
    // still lines up with sums by index.
    QVector<QPointF> sums; // x, sum of y
    QVector<int> counts;
    for (int i = 0; i < data.x.size(); ++i) {
        const auto found = std::find_if(sums.begin(), sums.end(), [&](const QPointF& p) { return p.x() == data.x[i]; });
        if (found == sums.end()) {
            sums.append({data.x[i], data.y[i]});
            counts.append(1);
        } else {
            found->ry() += data.y[i];
            ++counts[static_cast<int>(found - sums.begin())];
        }
    }
    for (int i = 0; i < sums.size(); ++i)
        sums[i].ry() /= counts[i];
    std::sort(sums.begin(), sums.end(), [](const QPointF& l, const QPointF& r) { return l.x() < r.x(); });
    return sums;
}

// --- logistic models, fitted over theta = (a, d, ln c, ln b[, ln g]) so that b, c and g stay positive ---

struct LogisticProblem
{
    const FitData* data = nullptr;
    bool five = false;
};

// The two halves of the logistic term for a well at concentration x > 0, computed without overflow:
// q = 1 / (1 + (x/c)^b), p = 1 - q, and ln q.
struct LogisticTerms
{
    double q = 1;
    double p = 0;
    double logQ = 0;
};

// Branching on the sign of s keeps the argument of exp at or below 0, so a huge (x/c)^b never
// overflows; x <= 0 is taken as the limit u = 0, where q = 1. Example: x = c·e² and b = 1 give s =
// 2, e ≈ 0.135, q ≈ 0.119, p ≈ 0.881.
LogisticTerms TermsAt(double x, double lnC, double b)
{
    if (x <= 0)
        return {};
    const double s = b * (std::log(x) - lnC); // ln u
    if (s > 0) {
        const double e = std::exp(-s);
        return {e / (1 + e), 1 / (1 + e), -s - std::log1p(e)};
    }
    const double e = std::exp(s);
    return {1 / (1 + e), e / (1 + e), -std::log1p(e)};
}

struct Theta
{
    double a, d, lnC, b, g;
};

// Entries 3 and 4 of the solver's vector hold ln b and ln g, so every b and g the solver proposes
// is positive; a four-parameter vector has no entry 4, and g is fixed at 1.
Theta ThetaOf(const gsl_vector* v, bool five)
{
    return {gsl_vector_get(v, 0), gsl_vector_get(v, 1), gsl_vector_get(v, 2), std::exp(gsl_vector_get(v, 3)),
            five ? std::exp(gsl_vector_get(v, 4)) : 1.0};
}

// Model y = d + (a - d)·q^g: at concentration 0, q = 1 and y = a; as x grows, q falls to 0 and y
// approaches d. A non-finite residual is returned to GSL as GSL_EDOM instead of being stored.
int LogisticResiduals(const gsl_vector* v, void* params, gsl_vector* f)
{
    const auto& problem = *static_cast<const LogisticProblem*>(params);
    const Theta t = ThetaOf(v, problem.five);
    for (int i = 0; i < problem.data->x.size(); ++i) {
        const LogisticTerms terms = TermsAt(problem.data->x[i], t.lnC, t.b);
        const double value = t.d + (t.a - t.d) * std::pow(terms.q, t.g) - problem.data->y[i];
        if (!std::isfinite(value))
            return GSL_EDOM;
        gsl_vector_set(f, static_cast<size_t>(i), value);
    }
    return GSL_SUCCESS;
}

// With u = (x/c)^b, u·dy/du = -(a - d)·g·q^g·p, because u·q = p. Then du/dln c = -b·u and du/dln b
// = b·ln(x/c)·u give columns 2 and 3, and dy/dln g = (a - d)·g·q^g·ln q gives column 4. A well at
// x <= 0 has q = 1, so it depends only on a and its other columns are 0.
int LogisticJacobian(const gsl_vector* v, void* params, gsl_matrix* jacobian)
{
    const auto& problem = *static_cast<const LogisticProblem*>(params);
    const Theta t = ThetaOf(v, problem.five);
    for (int i = 0; i < problem.data->x.size(); ++i) {
        const double x = problem.data->x[i];
        const LogisticTerms terms = TermsAt(x, t.lnC, t.b);
        const double qg = std::pow(terms.q, t.g);
        // u times the derivative by u = (x/c)^b
        const double common = -(t.a - t.d) * t.g * qg * terms.p;
        const double lnRatio = x > 0 ? std::log(x) - t.lnC : 0;
        const auto row = static_cast<size_t>(i);
        gsl_matrix_set(jacobian, row, 0, qg);
        gsl_matrix_set(jacobian, row, 1, 1 - qg);
        gsl_matrix_set(jacobian, row, 2, x > 0 ? -t.b * common : 0);
        gsl_matrix_set(jacobian, row, 3, x > 0 ? t.b * lnRatio * common : 0);
        if (problem.five)
            gsl_matrix_set(jacobian, row, 4, x > 0 ? (t.a - t.d) * qg * terms.logQ * t.g : 0);
    }
    return GSL_SUCCESS;
}

// Starting values from the level means: asymptotes a little beyond the lowest and highest level, b and c from a
// straight line through the logits ln((a - y) / (y - d)) against ln x.
Theta LogisticStart(const QVector<QPointF>& means, bool fromLogits)
{
    // means must not be empty. Example: a lowest-level mean of 0.1 and a highest of 2.1 give a
    // span of 2, so a = -0.1 and d = 2.3; a falling curve has a negative span and the margins flip
    // with it.
    const double low = means.first().y();
    const double high = means.last().y();
    const double span = high - low;
    Theta start{low - 0.1 * span, high + 0.1 * span, 0, 1, 1};

    double sumLogX = 0;
    int positive = 0;
    for (const QPointF& m : means) {
        if (m.x() > 0) {
            sumLogX += std::log(m.x());
            ++positive;
        }
    }
    start.lnC = positive > 0 ? sumLogX / positive : 0;
    if (!fromLogits)
        return start;

    QVector<double> t;
    QVector<double> z;
    for (const QPointF& m : means) {
        // With g = 1 the model gives (a - y)/(y - d) = u = (x/c)^b, so the log of the ratio is
        // b·ln x - b·ln c: the fitted slope is b and the intercept is -b·ln c. A mean outside the
        // start's asymptotes gives a ratio <= 0 and is skipped.
        const double ratio = (start.a - m.y()) / (m.y() - start.d);
        if (m.x() > 0 && ratio > 0 && std::isfinite(ratio)) {
            t.append(std::log(m.x()));
            z.append(std::log(ratio));
        }
    }
    // Fewer than two usable points, a failed regression or a slope that is not positive leaves the
    // plain start.
    if (t.size() < 2)
        return start;
    double c0 = 0, c1 = 0, cov00 = 0, cov01 = 0, cov11 = 0, sumsq = 0;
    if (gsl_fit_linear(t.constData(), 1, z.constData(), 1, static_cast<size_t>(t.size()), &c0, &c1, &cov00, &cov01,
                       &cov11, &sumsq) != GSL_SUCCESS)
        return start;
    if (c1 > 0 && std::isfinite(c0)) {
        start.b = c1;
        start.lnC = -c0 / c1;
    }
    return start;
}

// Whether the weighted residuals are orthogonal to every column of the Jacobian, to rounding: the gradient J'f is
// tiny against the sizes of J and f.
bool AtStationaryPoint(gsl_multifit_nlinear_workspace* work)
{
    const gsl_matrix* jacobian = gsl_multifit_nlinear_jac(work);
    const gsl_vector* residuals = gsl_multifit_nlinear_residual(work);
    const double residualNorm = gsl_blas_dnrm2(residuals);
    for (size_t j = 0; j < jacobian->size2; ++j) {
        gsl_vector_const_view column = gsl_matrix_const_column(jacobian, j);
        double dot = 0;
        gsl_blas_ddot(&column.vector, residuals, &dot);
        // Asks that the cosine between the residuals and each column stay under 1e-7. The negation
        // makes a NaN count as not stationary, and a zero residual vector passes every column.
        if (!(std::abs(dot) <= 1e-7 * gsl_blas_dnrm2(&column.vector) * residualNorm))
            return false;
    }
    return true;
}

std::optional<Theta> RunLogisticFit(const FitData& data, bool five, const Theta& start)
{
    const size_t n = static_cast<size_t>(data.x.size());
    const size_t p = five ? 5 : 4;
    // A fit needs at least as many wells as parameters: 4 for the four-parameter model, 5 for the
    // five-parameter one.
    if (n < p)
        return std::nullopt;
    LogisticProblem problem{&data, five};
    gsl_multifit_nlinear_fdf fdf{};
    fdf.f = LogisticResiduals;
    fdf.df = LogisticJacobian;
    fdf.fvv = nullptr;
    fdf.n = n;
    fdf.p = p;
    fdf.params = &problem;

    // The array always holds five values, and the view takes only the first p, so ln g plays no
    // part in the four-parameter fit.
    double initial[5] = {start.a, start.d, start.lnC, std::log(start.b), std::log(start.g)};
    gsl_vector_view theta = gsl_vector_view_array(initial, p);
    gsl_vector_const_view weights = gsl_vector_const_view_array(data.w.constData(), n);

    gsl_multifit_nlinear_parameters settings = gsl_multifit_nlinear_default_parameters();
    gsl_multifit_nlinear_workspace* work = gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &settings, n, p);
    if (!work)
        return std::nullopt;
    std::optional<Theta> fitted;
    int info = 0;
    if (gsl_multifit_nlinear_winit(&theta.vector, &weights.vector, &fdf, work) == GSL_SUCCESS) {
        // At most 400 iterations, with step and gradient tolerances of 1e-12 and the cost
        // tolerance set to 0.
        const int status = gsl_multifit_nlinear_driver(400, 1e-12, 1e-12, 0.0, nullptr, nullptr, &info, work);
        const gsl_vector* found = gsl_multifit_nlinear_position(work);
        const Theta t = ThetaOf(found, five);
        const bool finite = std::isfinite(t.a) && std::isfinite(t.d) && std::isfinite(t.lnC) && std::isfinite(t.b) &&
                            std::isfinite(t.g) && t.b > 0 && t.g > 0;
        // A step that can no longer lower the sum in floating point ends the driver without "success"; the optimum
        // is reached all the same when the gradient vanishes there.
        const bool stalled = (status == GSL_ENOPROG || status == GSL_EMAXITER) && AtStationaryPoint(work);
        // The fit is kept only with finite parameters and b and g above 0; every path after the
        // allocation reaches the free below.
        if ((status == GSL_SUCCESS || stalled) && finite)
            fitted = t;
    }
    gsl_multifit_nlinear_free(work);
    return fitted;
}

std::optional<FittedCurve> FitLogistic(const FitData& data, bool five)
{
    const QVector<QPointF> means = LevelMeans(data);
    // The logit start is tried first, and the plain start only when that fit fails. The
    // five-parameter fit starts from the four-parameter optimum, where g = 1 makes both models
    // equal, and falls back to the logit start.
    std::optional<Theta> four = RunLogisticFit(data, false, LogisticStart(means, true));
    if (!four)
        four = RunLogisticFit(data, false, LogisticStart(means, false));
    std::optional<Theta> result = four;
    if (five) {
        result = four ? RunLogisticFit(data, true, *four) : std::nullopt;
        if (!result)
            result = RunLogisticFit(data, true, LogisticStart(means, true));
    }
    if (!result)
        return std::nullopt;
    return FittedCurve::Logistic(five ? CurveModel::FiveParameter : CurveModel::FourParameter, result->a, result->b,
                                 std::exp(result->lnC), result->d, result->g);
}

// --- the line models, by weighted linear regression on the transformed axes ---

std::optional<FittedCurve> FitLine(const FitData& data, CurveModel model)
{
    // Linear fits y on x, SemiLog y on log10 x, LogLog log10 y on log10 x, each as z = k0 + k1·t;
    // the weights stay those computed from the untransformed responses.
    QVector<double> t(data.x.size());
    QVector<double> z(data.y.size());
    for (int i = 0; i < data.x.size(); ++i) {
        t[i] = model == CurveModel::Linear ? data.x[i] : std::log10(data.x[i]);
        z[i] = model == CurveModel::LogLog ? std::log10(data.y[i]) : data.y[i];
    }
    double k0 = 0, k1 = 0, cov00 = 0, cov01 = 0, cov11 = 0, chisq = 0;
    if (gsl_fit_wlinear(t.constData(), 1, data.w.constData(), 1, z.constData(), 1, static_cast<size_t>(t.size()), &k0,
                        &k1, &cov00, &cov01, &cov11, &chisq) != GSL_SUCCESS ||
        !std::isfinite(k0) || !std::isfinite(k1))
        return std::nullopt;
    return FittedCurve::Line(model, k0, k1);
}

// Unweighted and on the original responses for every model. total stays above 0 because FitCurve
// turns away all-equal responses before fitting.
double RSquared(const FittedCurve& curve, const FitData& data)
{
    double mean = 0;
    for (double y : data.y)
        mean += y;
    mean /= data.y.size();
    double residual = 0;
    double total = 0;
    for (int i = 0; i < data.x.size(); ++i) {
        const double e = data.y[i] - curve.Response(data.x[i]);
        residual += e * e;
        total += (data.y[i] - mean) * (data.y[i] - mean);
    }
    return 1 - residual / total;
}

// The curve hardly changes from the lowest to the highest concentration that took part.
bool IsFlat(const FittedCurve& curve, const FitData& data)
{
    // Example: with a largest |response| of 2.0, the curve counts as flat when it changes by at
    // most 2e-6 across the concentrations; a NaN change also counts as flat. data must not be
    // empty.
    const auto [lo, hi] = std::minmax_element(data.x.cbegin(), data.x.cend());
    double largest = 0;
    for (double y : data.y)
        largest = std::max(largest, std::abs(y));
    const double change = std::abs(curve.Response(*hi) - curve.Response(*lo));
    return !(change > 1e-6 * std::max(largest, 1e-12));
}

CurveFitResult FitPointToPoint(const FitData& data)
{
    CurveFitResult result;
    const QVector<QPointF> means = LevelMeans(data);
    int rises = 0;
    int falls = 0;
    // The level means must rise at every step or fall at every step. Example: 0.1, 0.3, 0.3 gives
    // one rise and no fall over two steps, so NotMonotonic; all-equal means, or a single level,
    // give FlatCurve.
    for (int i = 1; i < means.size(); ++i) {
        rises += means[i].y() > means[i - 1].y() ? 1 : 0;
        falls += means[i].y() < means[i - 1].y() ? 1 : 0;
    }
    if (rises == 0 && falls == 0) {
        result.problem = CurveFitResult::Problem::FlatCurve;
        return result;
    }
    if (rises != means.size() - 1 && falls != means.size() - 1) {
        result.problem = CurveFitResult::Problem::NotMonotonic;
        return result;
    }
    result.curve = FittedCurve::Nodes(means);
    return result;
}

double WeightOf(double y, CurveWeighting weighting)
{
    switch (weighting) {
    case CurveWeighting::None:
        return 1;
    case CurveWeighting::InverseResponse:
        return 1 / y;
    case CurveWeighting::InverseSquared:
        return 1 / (y * y);
    }
    return 1;
}

// Why a logistic curve means nothing for these standards, if it does not (see FitCurve).
std::optional<CurveFitResult::Degeneracy> DegeneracyOf(const FittedCurve& curve, const FitData& data)
{
    // The positive concentrations in ascending order, as LevelMeans sorts them; with fewer than
    // two, nothing is judged.
    QVector<double> levels;
    for (const QPointF& m : LevelMeans(data))
        if (m.x() > 0)
            levels.append(m.x());
    if (levels.size() < 2)
        return std::nullopt;
    if (curve.Model() == CurveModel::FiveParameter && !(curve.G() >= 0.05 && curve.G() <= 20))
        return CurveFitResult::Degeneracy{'g', curve.G(), 0.05, 20};
    // c must lie within a factor of 100 of the standards: for levels 1 to 64, that is 0.01 to
    // 6400.
    const double lowC = levels.first() / 100;
    const double highC = levels.last() * 100;
    if (!(curve.C() >= lowC && curve.C() <= highC))
        return CurveFitResult::Degeneracy{'c', curve.C(), lowC, highC};
    // closest is the smallest ratio between neighbouring levels.
    double closest = levels[1] / levels[0];
    for (int i = 2; i < levels.size(); ++i)
        closest = std::min(closest, levels[i] / levels[i - 1]);
    const double span = curve.D() - curve.A();
    const std::optional<double> early = curve.ConcentrationAt(curve.A() + 0.01 * span).concentration;
    const std::optional<double> late = curve.ConcentrationAt(curve.A() + 0.99 * span).concentration;
    // early and late are the concentrations at 1 % and 99 % of the way from a to d. If either
    // cannot be found, or early is not above 0, the slope verdict below is returned. Example:
    // doubling dilutions give closest = 2 and a largest b of 2·ln 99 / ln 2 ≈ 13.26.
    if (early && late && *early > 0 && *late / *early >= closest)
        return std::nullopt;
    // The steepest slope the standards can show: a 4PL's 1 %-99 % rise spans 99^(2/b).
    return CurveFitResult::Degeneracy{'b', curve.B(), 0, 2 * std::log(99.0) / std::log(closest)};
}

} // namespace

// The checks run in a fixed order, and each one ends the call with its problem: too few levels,
// equal responses, a non-positive response under weighting, no fit, a flat fit, a degenerate
// logistic fit. Only a curve that passes all of them gets rSquared; a degenerate one is still
// returned with its curve.
CurveFitResult FitCurve(const QVector<StandardWell>& wells, CurveModel model, CurveWeighting weighting)
{
    SilenceGsl();
    CurveFitResult result;
    // Point-to-point uses no weights, so it never stops on a non-positive response.
    if (model == CurveModel::PointToPoint)
        weighting = CurveWeighting::None;

    FitData data;
    QVector<int> used;
    for (int i = 0; i < wells.size(); ++i) {
        const StandardWell& well = wells[i];
        // A dropped well goes to leftOut by its index in wells; used maps each data index back to
        // that index, so wellIndex below names the original well.
        const bool noLogX = UsesLogConcentration(model) && well.concentration <= 0;
        const bool noLogY = model == CurveModel::LogLog && well.response <= 0;
        if (noLogX || noLogY) {
            result.leftOut.append(i);
            continue;
        }
        used.append(i);
        data.x.append(well.concentration);
        data.y.append(well.response);
    }

    if (LevelMeans(data).size() < MinimumLevels(model)) {
        result.problem = CurveFitResult::Problem::TooFewLevels;
        result.neededLevels = MinimumLevels(model);
        return result;
    }
    // On empty data all_of is true and the lambda never reads first(), so empty data that gets
    // this far also ends as FlatCurve.
    if (std::all_of(data.y.cbegin(), data.y.cend(), [&](double y) { return y == data.y.first(); })) {
        result.problem = CurveFitResult::Problem::FlatCurve;
        return result;
    }
    for (int i = 0; i < data.y.size(); ++i) {
        if (weighting != CurveWeighting::None && !(data.y[i] > 0)) {
            result.problem = CurveFitResult::Problem::NonPositiveResponse;
            result.wellIndex = used[i];
            return result;
        }
        data.w.append(WeightOf(data.y[i], weighting));
    }

    std::optional<FittedCurve> curve;
    switch (model) {
    case CurveModel::FourParameter:
    case CurveModel::FiveParameter:
        curve = FitLogistic(data, model == CurveModel::FiveParameter);
        break;
    case CurveModel::Linear:
    case CurveModel::SemiLog:
    case CurveModel::LogLog:
        curve = FitLine(data, model);
        break;
    case CurveModel::PointToPoint: {
        const CurveFitResult nodes = FitPointToPoint(data);
        if (!nodes.Ok()) {
            result.problem = nodes.problem;
            return result;
        }
        curve = nodes.curve;
        break;
    }
    }
    if (!curve) {
        result.problem = CurveFitResult::Problem::NotConverged;
        return result;
    }
    if (IsFlat(*curve, data)) {
        result.problem = CurveFitResult::Problem::FlatCurve;
        return result;
    }
    if (curve->IsLogistic()) {
        if (const std::optional<CurveFitResult::Degeneracy> degenerate = DegeneracyOf(*curve, data)) {
            result.problem = CurveFitResult::Problem::Degenerate;
            result.degenerate = *degenerate;
            result.curve = curve;
            return result;
        }
    }
    result.curve = curve;
    result.rSquared = RSquared(*curve, data);
    return result;
}
