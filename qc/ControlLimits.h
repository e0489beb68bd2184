#pragma once

#include <QVector>

#include <optional>

// The centre line and spread of a Levey-Jennings chart.
struct ControlLimits
{
    static constexpr int kBaselineRuns = 20;

    double mean = 0;
    double sd = 0;
    bool fromTarget = false; // entered by the user rather than computed
    int baselineRuns = 0;    // runs the computed limits rest on; fewer than kBaselineRuns makes them provisional

    // Distance of value from the mean in standard deviations.
    double ZScore(double value) const { return (value - mean) / sd; }
    // mean + k * sd, for the ±1, 2 and 3 SD lines.
    double Line(int k) const { return mean + k * sd; }
    bool IsProvisional() const { return !fromTarget && baselineRuns < kBaselineRuns; }
};

// Mean and sample standard deviation of the first kBaselineRuns values (all of them when there are fewer). None
// when fewer than two values, or when they do not vary: a spread of 0 gives no usable limits.
std::optional<ControlLimits> BaselineLimits(const QVector<double>& valuesInRunOrder);

// User-entered target values; none unless the SD is above 0 and both are finite.
std::optional<ControlLimits> TargetLimits(double mean, double sd);
