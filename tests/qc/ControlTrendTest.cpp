/*
 * Checks control-chart handling of positive and negative control results. BaselineLimits or
 * TargetLimits give a mean and SD, and BuildControlTrend sorts runs by date, splits them by lot
 * and judges each lot against its own limits. It also turns values into z-scores and records
 * Westgard violations per run. RunWarningText sums these up for one run across the series. MakeRun
 * and Baseline build the runs, with an order ID that depends only on the day.
 */
#include "qc/ControlTrend.h"
#include "tests/support/GTestQt.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QDateTime kStart(QDate(2026, 1, 5), QTime(9, 0));

// The order ID is built from the date alone, so two runs made for the same day share it. Tests
// rely on this to look up a run by calling MakeRun again with any value, as in MakeRun(30, 0).
ControlRun MakeRun(int day, double p, double n = 0.1, const char* lot = "L1", bool valid = true)
{
    ControlRun run;
    run.date = kStart.addDays(day);
    run.orderId = run.date.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral("000");
    run.lot = QString::fromLatin1(lot);
    run.positive = p;
    run.negative = n;
    run.valid = valid;
    return run;
}

// 20 in-control runs alternating 1.0 and 1.2: mean 1.1, SD 0.1026 (sample SD of ±0.1 over 20 values).
QVector<ControlRun> Baseline(const char* lot = "L1", int firstDay = 0)
{
    QVector<ControlRun> runs;
    for (int i = 0; i < 20; ++i)
        runs << MakeRun(firstDay + i, i % 2 ? 1.2 : 1.0, 0.1, lot);
    return runs;
}

// The values deviate ±0.1 from 1.1, so the sum of squares is 20 × 0.01 = 0.2, and the sample SD is
// sqrt(0.2 / 19) = 0.1·sqrt(20/19).
const double kBaselineSd = 0.1 * std::sqrt(20.0 / 19.0);

// The values ±50 after the first twenty would move both mean and SD a long way if they were
// counted. The twenty baseline values make the limits final rather than provisional, and Line(k)
// is mean + k·SD.
TEST(ControlLimits, BaselineUsesTheFirstTwentyValuesOnly)
{
    QVector<double> values;
    for (int i = 0; i < 20; ++i)
        values << (i % 2 ? 1.2 : 1.0);
    values << 50.0 << -50.0;
    const auto limits = BaselineLimits(values);
    ASSERT_TRUE(limits.has_value());
    EXPECT_NEAR(limits->mean, 1.1, 1e-12);
    EXPECT_NEAR(limits->sd, kBaselineSd, 1e-12);
    EXPECT_EQ(limits->baselineRuns, 20);
    EXPECT_FALSE(limits->IsProvisional());
    EXPECT_NEAR(limits->Line(-2), 1.1 - 2 * kBaselineSd, 1e-12);
}

// No limits come from zero or one value, or from identical values whose SD is 0. Three differing
// values do give limits, but these are marked provisional, unlike the twenty-value baseline.
// Target limits need a positive SD and a mean that is a number.
TEST(ControlLimits, TooFewOrIdenticalValuesGiveNoLimits)
{
    EXPECT_FALSE(BaselineLimits({}).has_value());
    EXPECT_FALSE(BaselineLimits({1.1}).has_value());
    EXPECT_FALSE(BaselineLimits({0.1, 0.1, 0.1}).has_value());
    const auto provisional = BaselineLimits({1.0, 1.2, 1.1});
    ASSERT_TRUE(provisional.has_value());
    EXPECT_TRUE(provisional->IsProvisional());
    EXPECT_FALSE(TargetLimits(1.0, 0.0).has_value());
    EXPECT_FALSE(TargetLimits(1.0, -0.1).has_value());
    EXPECT_FALSE(TargetLimits(NAN, 0.1).has_value());
}

// After sorting, the baseline occupies points 0–19 and day 30 is point 20. Its z is (1.5 − 1.1) /
// 0.1026 ≈ 3.9, beyond 3, so 1-3s fires; day 31 at 1.1 has z 0 and breaks nothing.
TEST(ControlTrend, RunsComeInDateOrderAndAShiftIsFlagged)
{
    QVector<ControlRun> runs = Baseline();
    runs << MakeRun(30, 1.5) << MakeRun(31, 1.1);
    std::reverse(runs.begin(), runs.end());
    const ControlTrend trend = BuildControlTrend(runs, ControlSeries::Positive);
    ASSERT_EQ(trend.points.size(), 22);
    for (int i = 1; i < trend.runs.size(); ++i)
        EXPECT_LT(trend.runs.at(i - 1).date, trend.runs.at(i).date);
    ASSERT_EQ(trend.violations.size(), 1);
    EXPECT_EQ(trend.violations.first().point, 20);
    EXPECT_EQ(trend.violations.first().rule, WestgardRule::OneThreeS);
    EXPECT_EQ(trend.RulesOf(MakeRun(30, 0).orderId), WestgardRules(WestgardRule::OneThreeS));
    EXPECT_FALSE(trend.RulesOf(MakeRun(31, 0).orderId));
}

// The invalid first run at 9.0 would pull the mean far from 1.1 if it counted toward the baseline.
// The invalid last run still gets a z-score far above 3, yet no violation is recorded for it.
TEST(ControlTrend, InvalidPlatesArePlottedButNeitherSetLimitsNorBreakRules)
{
    QVector<ControlRun> runs;
    runs << MakeRun(0, 9.0, 0.1, "L1", false); // a failed plate before the baseline
    runs << Baseline("L1", 1);
    runs << MakeRun(40, 9.0, 0.1, "L1", false);
    const ControlTrend trend = BuildControlTrend(runs, ControlSeries::Positive);
    ASSERT_EQ(trend.lots.size(), 1);
    ASSERT_TRUE(trend.lots.first().limits.has_value());
    EXPECT_NEAR(trend.lots.first().limits->mean, 1.1, 1e-12);
    EXPECT_TRUE(trend.violations.isEmpty());
    ASSERT_TRUE(trend.points.last().z.has_value());
    EXPECT_GT(*trend.points.last().z, 3.0);
}

TEST(ControlTrend, EachLotHasItsOwnLimitsAndRuleSequences)
{
    // Lot L2 runs twice as high: against L1's limits every L2 run would break 1-3s.
    QVector<ControlRun> runs = Baseline("L1", 0);
    // The L2 values become 2.0 and 2.4, with mean 2.2. Since each lot is judged only against its
    // own limits, the alternating pattern breaks nothing in either lot.
    for (ControlRun run : Baseline("L2", 20)) {
        run.positive = *run.positive * 2;
        runs << run;
    }
    const ControlTrend trend = BuildControlTrend(runs, ControlSeries::Positive);
    ASSERT_EQ(trend.lots.size(), 2);
    EXPECT_NEAR(trend.lots.at(1).limits->mean, 2.2, 1e-12);
    EXPECT_EQ(trend.lots.at(1).points.size(), 20);
    EXPECT_TRUE(trend.violations.isEmpty());
}

TEST(ControlTrend, TargetValuesReplaceTheBaseline)
{
    ControlTargets targets;
    targets.insert(QStringLiteral("L1"), *TargetLimits(1.0, 0.05));
    // With target mean 1.0 and SD 0.05, a 1.2 run gives z = 0.2 / 0.05 = 4. The ten odd-indexed
    // runs of the baseline are the 1.2 ones.
    const ControlTrend trend = BuildControlTrend(Baseline(), ControlSeries::Positive, targets);
    ASSERT_TRUE(trend.lots.first().limits->fromTarget);
    // Every 1.2 run lies 4 SD above the target mean: 1-3s; and R-4s never, since 1.0 sits on the mean.
    int oneThree = 0;
    for (const TrendViolation& v : trend.violations) {
        EXPECT_NE(v.rule, WestgardRule::RangeFourS);
        oneThree += v.rule == WestgardRule::OneThreeS;
    }
    EXPECT_EQ(oneThree, 10);
}

// The Difference series is positive minus negative: 1.2 − 0.1 = 1.1 and 1.0 − 0.3 = 0.7.
TEST(ControlTrend, DifferenceSeriesPlotsPMinusN)
{
    const ControlTrend trend =
        BuildControlTrend({MakeRun(0, 1.2, 0.1), MakeRun(1, 1.0, 0.3)}, ControlSeries::Difference);
    EXPECT_NEAR(trend.points.at(0).value, 1.1, 1e-12);
    EXPECT_NEAR(trend.points.at(1).value, 0.7, 1e-12);
}

// A run without a negative value drops out of every series that needs that value (Negative and
// Difference), but stays in Positive, giving 3, 2 and 2 points.
TEST(ControlTrend, PlatesWithoutTheControlAreLeftOut)
{
    ControlRun noNegative = MakeRun(2, 1.1);
    noNegative.negative.reset();
    const QVector<ControlRun> runs = {MakeRun(0, 1.2), MakeRun(1, 1.0), noNegative};
    EXPECT_EQ(BuildControlTrend(runs, ControlSeries::Positive).points.size(), 3);
    EXPECT_EQ(BuildControlTrend(runs, ControlSeries::Negative).points.size(), 2);
    EXPECT_EQ(BuildControlTrend(runs, ControlSeries::Difference).points.size(), 2);
}

// A single run is too few for baseline limits, so it is plotted with no z-score and cannot break
// any rule.
TEST(ControlTrend, WithoutLimitsNothingIsJudged)
{
    const ControlTrend trend = BuildControlTrend({MakeRun(0, 1.2)}, ControlSeries::Positive);
    ASSERT_EQ(trend.points.size(), 1);
    EXPECT_FALSE(trend.lots.first().limits.has_value());
    EXPECT_FALSE(trend.points.first().z.has_value());
    EXPECT_TRUE(trend.violations.isEmpty());
}

// For the high run, P gives (1.6 − 1.1) / 0.1026 ≈ 4.9. The P-N baseline alternates 0.9 and 1.1,
// with mean 1.0 and the same SD, so 1.5 gives z ≈ 4.9 too. Each series is written as its label
// followed by its rules, joined by "; ". A clean run or an unknown order ID gives an empty text.
TEST(RunWarning, NamesEverySeriesAndRuleTheRunBreaks)
{
    QVector<ControlRun> runs = Baseline();
    const ControlRun high = MakeRun(30, 1.6, 0.1);
    runs << high << MakeRun(31, 1.1);
    // P and P-N both jump; N stays at its constant 0.1 and so has no limits at all.
    EXPECT_EQ(RunWarningText(runs, high.orderId), QStringLiteral("P 1-3s; P-N 1-3s"));
    EXPECT_EQ(RunWarningText(runs, MakeRun(31, 0).orderId), QString());
    EXPECT_EQ(RunWarningText(runs, QStringLiteral("unknown")), QString());
}

} // namespace
