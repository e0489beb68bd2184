/*
 * Builds the limits of a Levey-Jennings chart, either from a series' first runs or from targets
 * the user enters. Both functions give nothing rather than limits whose SD is 0 or not usable, so
 * limits from either never make ZScore divide by zero.
 */
#include "qc/ControlLimits.h"

#include <algorithm>
#include <cmath>

std::optional<ControlLimits> BaselineLimits(const QVector<double>& valuesInRunOrder)
{
    const int n = std::min(static_cast<int>(valuesInRunOrder.size()), ControlLimits::kBaselineRuns);
    if (n < 2)
        return std::nullopt;
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += valuesInRunOrder.at(i);
    const double mean = sum / n;
    double squares = 0;
    for (int i = 0; i < n; ++i)
        squares += (valuesInRunOrder.at(i) - mean) * (valuesInRunOrder.at(i) - mean);
    // Sample SD with n-1: values 1, 2 and 3 give mean 2, squares 2 and SD sqrt(2/2) = 1.
    const double sd = std::sqrt(squares / (n - 1));
    // Identical values still leave rounding dust in the squares; treat a spread that small as none.
    if (!(sd > 1e-12 * std::max(1.0, std::abs(mean))))
        return std::nullopt;
    ControlLimits limits;
    limits.mean = mean;
    limits.sd = sd;
    limits.baselineRuns = n;
    return limits;
}

std::optional<ControlLimits> TargetLimits(double mean, double sd)
{
    // The negated comparison also refuses an SD that is NaN.
    if (!std::isfinite(mean) || !std::isfinite(sd) || !(sd > 0))
        return std::nullopt;
    ControlLimits limits;
    limits.mean = mean;
    limits.sd = sd;
    limits.fromTarget = true;
    return limits;
}
