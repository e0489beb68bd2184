/*
 * Builds a Levey-Jennings trend for one series. Runs without the series' value are dropped, the
 * rest are sorted by date, and each run becomes one point grouped by lot. Each lot gets target or
 * baseline limits, a z-score for each point, and Westgard rules checked over its valid runs only.
 * The broken rules are then listed as violations in point order. RunWarningText builds the trends
 * of all three series to describe one order's broken rules.
 */
#include "qc/ControlTrend.h"

#include <QStringList>

#include <algorithm>

namespace {

void SortByDate(QVector<ControlRun>& runs)
{
    // Runs on the same date are ordered by order ID; the stable sort keeps the input order of
    // equal keys, so the baseline always rests on the same first runs.
    std::stable_sort(runs.begin(), runs.end(), [](const ControlRun& a, const ControlRun& b) {
        if (a.date != b.date)
            return a.date < b.date;
        return a.orderId < b.orderId;
    });
}

void EvaluateLot(ControlTrend& trend, LotTrend& lot, const ControlTargets& targets)
{
    QVector<int> validPoints;
    QVector<double> validValues;
    for (int p : lot.points) {
        // Invalid plates get a z-score but are left out of both the baseline and the rule checks,
        // so they neither shape the limits nor break or start a rule.
        if (trend.runs.at(trend.points.at(p).run).valid) {
            validPoints << p;
            validValues << trend.points.at(p).value;
        }
    }
    const auto target = targets.constFind(lot.lot);
    // A lot's target overrides the baseline. Without a target, fewer than two valid runs or no
    // spread leaves the lot without limits, and its points keep no z-score and no rules.
    lot.limits = target != targets.constEnd() ? std::optional<ControlLimits>(*target) : BaselineLimits(validValues);
    if (!lot.limits)
        return;
    for (int p : lot.points)
        trend.points[p].z = lot.limits->ZScore(trend.points.at(p).value);

    QVector<double> z;
    for (int p : validPoints)
        z << *trend.points.at(p).z;
    // The i-th rule set belongs to the i-th valid point in date order.
    const QVector<WestgardRules> broken = EvaluateWestgard(z);
    for (int i = 0; i < validPoints.size(); ++i)
        trend.points[validPoints.at(i)].rules = broken.at(i);
}

} // namespace

WestgardRules ControlTrend::RulesOf(const QString& orderId) const
{
    // Takes the first point in date order with that order ID; an unknown order gives no rules.
    for (const TrendPoint& point : points) {
        if (runs.at(point.run).orderId == orderId)
            return point.rules;
    }
    return {};
}

ControlTrend BuildControlTrend(QVector<ControlRun> runs, ControlSeries series, const ControlTargets& targets)
{
    ControlTrend trend;
    trend.series = series;
    // A plate without the control this series needs has nothing to plot.
    runs.erase(std::remove_if(runs.begin(), runs.end(), [series](const ControlRun& run) { return !run.Value(series); }),
               runs.end());
    SortByDate(runs);
    trend.runs = std::move(runs);
    trend.points.reserve(trend.runs.size());

    QHash<QString, int> lotIndex;
    for (int i = 0; i < trend.runs.size(); ++i) {
        const ControlRun& run = trend.runs.at(i);
        // Every remaining run has a value and gets exactly one point in order, so a point's index
        // equals its run's index, and lots hold those indices.
        trend.points.append({i, *run.Value(series), std::nullopt, {}});
        auto found = lotIndex.constFind(run.lot);
        if (found == lotIndex.constEnd()) {
            // Lots are kept in the order of their first run by date.
            found = lotIndex.insert(run.lot, static_cast<int>(trend.lots.size()));
            trend.lots.append({run.lot, std::nullopt, {}});
        }
        trend.lots[*found].points << i;
    }
    for (LotTrend& lot : trend.lots)
        EvaluateLot(trend, lot, targets);

    for (int p = 0; p < trend.points.size(); ++p) {
        for (WestgardRule rule : AllWestgardRules()) {
            if (trend.points.at(p).rules.testFlag(rule))
                trend.violations.append({p, rule});
        }
    }
    return trend;
}

QString RunWarningText(const QVector<ControlRun>& runs, const QString& orderId)
{
    QStringList parts;
    for (ControlSeries series : {ControlSeries::Positive, ControlSeries::Negative, ControlSeries::Difference}) {
        // Each series' trend is built from all runs, because a run's rules depend on its lot's
        // earlier runs. The result joins the series with "; ", each as its name, a space and its
        // rules joined by ", ", and is empty when the order broke no rule.
        const WestgardRules rules = BuildControlTrend(runs, series).RulesOf(orderId);
        QStringList names;
        for (WestgardRule rule : AllWestgardRules()) {
            if (rules.testFlag(rule))
                names << WestgardRuleName(rule);
        }
        if (!names.isEmpty())
            parts << ControlSeriesName(series) + QLatin1Char(' ') + names.join(QStringLiteral(", "));
    }
    return parts.join(QStringLiteral("; "));
}
