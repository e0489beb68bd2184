/*
 * Checks EvaluateWestgard, which reads a sequence of z-scores in run order and returns one set of
 * broken rules per value. The table pins each rule's threshold as a strict inequality, whether
 * runs must be consecutive and on one side, and that a flag lands on the value that completes the
 * pattern. The remaining tests cover clean data, several rules on one value, and the display
 * names.
 */
#include "qc/WestgardRules.h"

#include <gtest/gtest.h>

namespace {

struct RuleCase
{
    const char* name;
    WestgardRule rule;
    QVector<double> z;
    QVector<int> flagged; // the values the rule marks
};

class WestgardTest : public ::testing::TestWithParam<RuleCase>
{
};

// Only the case's own rule is collected, so other rules firing on the same values never fail a
// case.
TEST_P(WestgardTest, MarksTheValuesThatCompleteThePattern)
{
    const RuleCase& c = GetParam();
    const QVector<WestgardRules> result = EvaluateWestgard(c.z);
    ASSERT_EQ(result.size(), c.z.size());
    QVector<int> flagged;
    for (int i = 0; i < result.size(); ++i) {
        if (result.at(i).testFlag(c.rule))
            flagged << i;
    }
    EXPECT_EQ(flagged, c.flagged);
}

QVector<double> Repeat(double z, int count)
{
    return QVector<double>(count, z);
}

// a is taken by value, so << appends b to a copy and the caller's vector is left unchanged.
QVector<double> Join(QVector<double> a, const QVector<double>& b)
{
    return a << b;
}

using Rule = WestgardRule;

// In this table, a value exactly at 3, 2 or 1 SD counts as inside. Three lows beyond 2 SD flag
// indexes 1 and 2, since each completes a pair. A run of five beyond 1 SD flags indexes 3 and 4.
// For 10-x, a value exactly on the mean breaks the run, and nine highs followed by ten lows flag
// only index 18.
INSTANTIATE_TEST_SUITE_P(
    Table, WestgardTest,
    ::testing::Values(RuleCase{"one3s_either_side", Rule::OneThreeS, {0, 3.01, -3.5, 1}, {1, 2}},
                      RuleCase{"one3s_exactly_3sd_is_inside", Rule::OneThreeS, {3.0, -3.0, 2.99}, {}},
                      RuleCase{"two2s_two_high", Rule::TwoTwoS, {0, 2.1, 2.4}, {2}},
                      RuleCase{"two2s_three_low_marks_two", Rule::TwoTwoS, {-2.2, -2.3, -2.4}, {1, 2}},
                      RuleCase{"two2s_opposite_sides", Rule::TwoTwoS, {2.1, -2.1}, {}},
                      RuleCase{"two2s_exactly_2sd_is_inside", Rule::TwoTwoS, {2.0, 2.5, 2.0}, {}},
                      RuleCase{"two2s_not_consecutive", Rule::TwoTwoS, {2.1, 0, 2.1}, {}},
                      RuleCase{"r4s_high_then_low", Rule::RangeFourS, {0, 2.1, -2.1}, {2}},
                      RuleCase{"r4s_low_then_high", Rule::RangeFourS, {-2.5, 2.5}, {1}},
                      RuleCase{"r4s_range_without_both_beyond_2sd", Rule::RangeFourS, {3.0, -1.9, 1.9, -3.0}, {}},
                      RuleCase{"r4s_same_side", Rule::RangeFourS, {2.1, 2.5}, {}},
                      RuleCase{"r4s_not_consecutive", Rule::RangeFourS, {2.1, 0, -2.1}, {}},
                      RuleCase{"four1s_high", Rule::FourOneS, {1.1, 1.2, 1.5, 1.1}, {3}},
                      RuleCase{"four1s_low_run_of_five", Rule::FourOneS, Repeat(-1.1, 5), {3, 4}},
                      RuleCase{"four1s_broken_by_one_inside", Rule::FourOneS, {1.1, 1.2, 0.9, 1.1, 1.3}, {}},
                      RuleCase{"four1s_exactly_1sd_is_inside", Rule::FourOneS, {1.1, 1.0, 1.2, 1.5, 1.1}, {}},
                      RuleCase{"four1s_mixed_sides", Rule::FourOneS, {1.1, 1.1, -1.1, -1.1}, {}},
                      RuleCase{"three_beyond_1sd", Rule::FourOneS, Repeat(1.5, 3), {}},
                      RuleCase{"tenx_ten_above", Rule::TenX, Repeat(0.5, 10), {9}},
                      RuleCase{"tenx_eleven_below", Rule::TenX, Repeat(-0.1, 11), {9, 10}},
                      RuleCase{"tenx_nine_only", Rule::TenX, Repeat(0.5, 9), {}},
                      RuleCase{"tenx_value_on_the_mean_breaks_the_run",
                               Rule::TenX,
                               Join(Join(Repeat(0.5, 5), {0.0}), Repeat(0.5, 9)),
                               {}},
                      RuleCase{"tenx_side_change_restarts", Rule::TenX, Join(Repeat(0.5, 9), Repeat(-0.5, 10)), {18}},
                      RuleCase{"empty", Rule::OneThreeS, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WestgardRules, InControlSequenceBreaksNothing)
{
    // The value 2.4 is the only one beyond 2 SD, and its neighbours are -0.8 and -0.5, so neither
    // 2-2s nor R-4s can complete.
    const QVector<double> z = {0.3, -1.2, 1.8, -0.4, 0.9, -1.9, 1.1, -0.2, 0.6, -0.8, 2.4, -0.5};
    for (const WestgardRules& rules : EvaluateWestgard(z))
        EXPECT_FALSE(rules);
}

TEST(WestgardRules, OneValueCanBreakSeveralRules)
{
    // Low, then far high: 1-3s and R-4s on the same value.
    const QVector<WestgardRules> result = EvaluateWestgard({-2.5, 3.5});
    EXPECT_EQ(result.at(1), WestgardRules(Rule::OneThreeS) | Rule::RangeFourS);
}

TEST(WestgardRules, NamesAreTheUsualOnes)
{
    QStringList names;
    // AllWestgardRules yields the five rules in this order, which is the order the names are
    // compared in.
    for (WestgardRule rule : AllWestgardRules())
        names << WestgardRuleName(rule);
    EXPECT_EQ(names, (QStringList{"1-3s", "2-2s", "R-4s", "4-1s", "10-x"}));
}

} // namespace
