/*
 * Parses a kit's titer equation and group edges from the user's texts and turns calculated values
 * into titers and titer texts. Parse reports the first problem found through an optional
 * out-parameter; TiterOf needs a positive, finite value.
 */
#include "qc/TiterEquation.h"

#include "base/NumberFormat.h"

#include <cmath>

namespace {

// Records the problem when asked for it and yields no settings.
std::optional<TiterSettings> Fail(TiterSettings::Problem* out, TiterSettings::Problem problem)
{
    if (out)
        *out = problem;
    return std::nullopt;
}

} // namespace

std::optional<TiterSettings> TiterSettings::Parse(const QString& slopeText, const QString& interceptText,
                                                  const QString& groupsText, Problem* problem)
{
    if (problem)
        *problem = Problem::None;
    const bool noSlope = slopeText.trimmed().isEmpty();
    const bool noIntercept = interceptText.trimmed().isEmpty();
    // Both blank means titers are off, which is not a problem.
    if (noSlope && noIntercept)
        return std::nullopt;
    if (noSlope || noIntercept)
        return Fail(problem, Problem::Incomplete);
    const std::optional<double> slope = ParseDecimal(slopeText);
    const std::optional<double> intercept = ParseDecimal(interceptText);
    if (!slope || !intercept)
        return Fail(problem, Problem::BadNumber);

    TiterSettings settings;
    settings.slope = *slope;
    settings.intercept = *intercept;
    if (!groupsText.trimmed().isEmpty()) {
        for (const QString& field : groupsText.split(QLatin1Char(','))) {
            const std::optional<double> edge = ParseDecimal(field);
            // Edges must rise strictly: "10, 100" passes, "10, 10" or "100, 10" fails.
            if (!edge || *edge <= 0 || (!settings.groupEdges.isEmpty() && *edge <= settings.groupEdges.last()))
                return Fail(problem, Problem::BadGroups);
            settings.groupEdges << *edge;
        }
    }
    return settings;
}

std::optional<double> TiterSettings::TiterOf(double value) const
{
    if (!std::isfinite(value) || value <= 0)
        return std::nullopt;
    // With slope 1 and intercept 3, a value of 0.5 gives 10^(−0.301 + 3), about 500.
    const double titer = std::pow(10.0, slope * std::log10(value) + intercept);
    // An underflow to 0 is no titer either: the geometric mean takes its logarithm.
    if (!std::isfinite(titer) || titer <= 0)
        return std::nullopt;
    return titer;
}

QString TiterText(double titer)
{
    if (titer <= 0)
        return QStringLiteral("0");
    if (titer >= 1)
        return QString::number(std::round(titer), 'f', 0);
    // 'g' with two significant digits, written without an exponent.
    const int decimals = 1 - static_cast<int>(std::floor(std::log10(titer)));
    return QString::number(titer, 'f', std::max(0, decimals));
}
