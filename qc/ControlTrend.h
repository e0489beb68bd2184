#pragma once

#include "qc/ControlLimits.h"
#include "qc/ControlRun.h"
#include "qc/WestgardRules.h"

#include <QHash>
#include <QVector>

// One plotted value of a control trend.
struct TrendPoint
{
    int run = 0; // index into ControlTrend::runs
    double value = 0;
    std::optional<double> z; // none while the point's lot has no limits
    WestgardRules rules;     // broken rules; always none for an invalid plate
};

// The limits of one kit lot and the span of points they apply to.
struct LotTrend
{
    QString lot;
    std::optional<ControlLimits> limits;
    QVector<int> points; // indexes into ControlTrend::points, in run order
};

// One broken rule on one point, for the violation list.
struct TrendViolation
{
    int point = 0;
    WestgardRule rule = WestgardRule::OneThreeS;
};

// A Levey-Jennings trend of one control series over the runs of one or more lots, in date order.
//
// Each lot has its own limits: the target values given for it, otherwise the mean and SD of its first 20 valid
// runs. The rules run over each lot's valid runs on their own: a new lot starts new limits and new rule sequences.
// Invalid plates are plotted but take part neither in the limits nor in the rules, as a rejected run does not
// count in a lab's QC record.
struct ControlTrend
{
    ControlSeries series = ControlSeries::Positive;
    QVector<ControlRun> runs;           // those with a value in the series, by date, then order ID
    QVector<TrendPoint> points;         // one per run, same order
    QVector<LotTrend> lots;             // in the order of their first run
    QVector<TrendViolation> violations; // by point, then by rule

    // The rules broken by the run with that order ID (none when it is not part of the trend).
    WestgardRules RulesOf(const QString& orderId) const;
};

// Targets keyed by lot; a lot without one takes its baseline from its first runs.
using ControlTargets = QHash<QString, ControlLimits>;

ControlTrend BuildControlTrend(QVector<ControlRun> runs, ControlSeries series, const ControlTargets& targets = {});

// What the status line says about the run just calculated: for each series in which it breaks a rule, the
// series and the rules, as "P 1-3s, 2-2s; P-N R-4s". Empty when it breaks none (or is not among the runs).
QString RunWarningText(const QVector<ControlRun>& runs, const QString& orderId);
