/*
 * Summarises sample titers: counts per titer group, the share of judged samples that are positive,
 * and mean, geometric mean, range and coefficient of variation over the samples that have a titer.
 */
#include "qc/TiterStatistics.h"

#include <algorithm>
#include <cmath>

namespace {

// Needs ascending edges for lower_bound. Edges 10, 100 give three groups; titers 10, 50, 150 land
// in groups 0, 1 and the open last group.
QVector<TiterGroup> CountGroups(const QVector<double>& titers, const QVector<double>& edges)
{
    QVector<TiterGroup> groups;
    for (double edge : edges)
        groups.append({edge, 0});
    groups.append({std::nullopt, 0});
    for (double titer : titers) {
        // A titer on an edge belongs to the group that the edge closes.
        const auto it = std::lower_bound(edges.begin(), edges.end(), titer);
        ++groups[static_cast<int>(it - edges.begin())].count;
    }
    return groups;
}

} // namespace

TiterSummary SummariseTiters(const QVector<TiterSample>& samples, const QVector<double>& groupEdges)
{
    TiterSummary summary;
    QVector<double> titers;
    int judged = 0;
    int positive = 0;
    for (const TiterSample& sample : samples) {
        if (sample.titer)
            titers << *sample.titer;
        else
            ++summary.withoutTiter;
        if (sample.judged) {
            ++judged;
            if (sample.positive)
                ++positive;
        }
    }
    summary.titerCount = static_cast<int>(titers.size());
    summary.groups = CountGroups(titers, groupEdges);
    // Left unset when no sample was judged, avoiding a division by zero.
    if (judged > 0)
        summary.positivePercent = 100.0 * positive / judged;
    if (titers.isEmpty())
        return summary;

    double sum = 0;
    double logSum = 0;
    for (double titer : titers) {
        sum += titer;
        // Takes log10 of each titer, so it relies on titers above 0.
        logSum += std::log10(titer);
    }
    const double n = titers.size();
    const double mean = sum / n;
    summary.mean = mean;
    // For titers 100 and 1000 the mean is 550 and the geometric mean 10^2.5, about 316.
    summary.gmt = std::pow(10.0, logSum / n);
    summary.min = *std::min_element(titers.begin(), titers.end());
    summary.max = *std::max_element(titers.begin(), titers.end());
    if (titers.size() >= 2 && mean > 0) {
        double squares = 0;
        for (double titer : titers)
            squares += (titer - mean) * (titer - mean);
        // Uses the sample SD (n − 1) and gives a fraction: 100 and 1000 give about 636 / 550, or
        // 1.16.
        summary.cv = std::sqrt(squares / (n - 1)) / mean;
    }
    return summary;
}
