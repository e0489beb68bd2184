/*
 * Pins TiterSettings: TiterOf maps a value through 10^(slope·log10(value) + intercept) and refuses
 * input or output that is not a positive finite number. Parse reads the slope, intercept and
 * group-edge texts and reports one Problem. TiterText formats a titer for display.
 */
#include "qc/TiterEquation.h"
#include "tests/support/GTestQt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One row of the TiterOf table: the input value, the equation's slope and intercept, and the
// expected titer.
struct TiterCase
{
    const char* name;
    double value;
    double slope;
    double intercept;
    double expected; // NaN: no titer
};

class TiterOfTest : public ::testing::TestWithParam<TiterCase>
{
};

// The tolerance is relative, expected × 1e-9, so it scales down to 1e-309 for the 1e-300 case
// instead of swallowing it.
TEST_P(TiterOfTest, FollowsTheKitEquation)
{
    const TiterCase& c = GetParam();
    TiterSettings settings;
    settings.slope = c.slope;
    settings.intercept = c.intercept;
    const std::optional<double> titer = settings.TiterOf(c.value);
    if (std::isnan(c.expected)) {
        EXPECT_FALSE(titer.has_value());
    } else {
        ASSERT_TRUE(titer.has_value());
        EXPECT_NEAR(*titer, c.expected, c.expected * 1e-9);
    }
}

// NaN serves both as the "no titer" marker in expected and as an input value in nan_has_none.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Values at or below zero have no logarithm. 10^(2·300) exceeds the double range, and
// 10^(2·(−300)) rounds to zero, which is also refused as a titer.
INSTANTIATE_TEST_SUITE_P(Table, TiterOfTest,
                         ::testing::Values(
                             // 10^(1.464 * log10(1.01) + 3.197), worked by hand: about 1,600.
                             TiterCase{"sp_1_01", 1.01, 1.464, 3.197, 1597.0793384649057},
                             // log10(1) = 0: the titer is 10^intercept whatever the slope.
                             TiterCase{"sp_1_gives_ten_to_intercept", 1.0, 1.464, 3.197, 1573.9828644662198},
                             TiterCase{"identity_equation", 0.25, 1.0, 0.0, 0.25},
                             // 10^(2 * log10(0.5) + 3) = 0.25 * 1000.
                             TiterCase{"below_one", 0.5, 2.0, 3.0, 250.0},
                             TiterCase{"smallest_positive_value", 1e-300, 1.0, 0.0, 1e-300},
                             TiterCase{"zero_has_none", 0.0, 1.464, 3.197, kNone},
                             TiterCase{"negative_has_none", -0.05, 1.464, 3.197, kNone},
                             TiterCase{"nan_has_none", kNone, 1.464, 3.197, kNone},
                             TiterCase{"overflow_has_none", 1e300, 2.0, 0.0, kNone},
                             TiterCase{"underflow_to_zero_has_none", 1e-300, 2.0, 0.0, kNone}),
                         [](const auto& info) { return std::string(info.param.name); });

// One row of the Parse table: the three texts as typed, the Problem expected, and the group edges
// expected when parsing succeeds.
struct ParseCase
{
    const char* name;
    const char* slope;
    const char* intercept;
    const char* groups;
    TiterSettings::Problem problem;
    QVector<double> edges; // when it parses
};

class ParseTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseTest, ReadsTheThreeTexts)
{
    const ParseCase& c = GetParam();
    // The problem starts as BadNumber, so a case expecting None shows that Parse itself wrote None
    // rather than leaving it untouched.
    TiterSettings::Problem problem = TiterSettings::Problem::BadNumber;
    const auto settings = TiterSettings::Parse(QString::fromUtf8(c.slope), QString::fromUtf8(c.intercept),
                                               QString::fromUtf8(c.groups), &problem);
    EXPECT_EQ(problem, c.problem);
    // When both equation texts are blank after trimming, the titer feature is off: Parse reports
    // None but returns no settings, even when the groups text is valid, as in all_empty_is_off.
    const bool off =
        QString::fromUtf8(c.slope).trimmed().isEmpty() && QString::fromUtf8(c.intercept).trimmed().isEmpty();
    if (c.problem != TiterSettings::Problem::None || off) {
        EXPECT_FALSE(settings.has_value());
        return;
    }
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->groupEdges, c.edges);
}

using Problem = TiterSettings::Problem;

// Only one of slope and intercept gives Incomplete, and a decimal comma counts as a bad number.
// Group edges must be positive numbers in strictly rising order with no empty field, and a
// trailing comma counts as an empty field. Blanks around any text are trimmed.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseTest,
    ::testing::Values(
        ParseCase{"all_empty_is_off", "", "", "396,1000", Problem::None, {}},
        ParseCase{"blanks_only_is_off", "  ", " ", "", Problem::None, {}},
        ParseCase{"equation_and_groups", "1.464", "3.197", "396,1000,3000", Problem::None, {396, 1000, 3000}},
        ParseCase{"blanks_around_values", " 1.464 ", "3.197 ", " 396 , 1000 ", Problem::None, {396, 1000}},
        ParseCase{"no_groups", "-1.09", "3.36", "", Problem::None, {}},
        ParseCase{"slope_only", "1.464", "", "", Problem::Incomplete, {}},
        ParseCase{"intercept_only", "", "3.197", "", Problem::Incomplete, {}},
        ParseCase{"word", "abc", "3.197", "", Problem::BadNumber, {}},
        ParseCase{"decimal_comma", "1,464", "3.197", "", Problem::BadNumber, {}},
        ParseCase{"falling_edges", "1", "2", "1000,396", Problem::BadGroups, {}},
        ParseCase{"repeated_edge", "1", "2", "396,396", Problem::BadGroups, {}},
        ParseCase{"empty_field", "1", "2", "396,,1000", Problem::BadGroups, {}},
        ParseCase{"trailing_comma", "1", "2", "396,", Problem::BadGroups, {}},
        ParseCase{"zero_edge", "1", "2", "0,396", Problem::BadGroups, {}},
        ParseCase{"word_edge", "1", "2", "396,many", Problem::BadGroups, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Titers from 1 up are rounded to whole numbers, so 1573.5 becomes 1574. Below 1, two significant
// digits are kept, trailing zero included: 0.5 becomes "0.50" and 0.00123 becomes "0.0012".
TEST(TiterText, WholeNumbersAndTwoSignificantDigitsBelowOne)
{
    const std::pair<double, const char*> cases[] = {
        {1597.0793, "1597"}, {1573.5, "1574"}, {1.0, "1"}, {0.5, "0.50"}, {0.0641, "0.064"}, {0.00123, "0.0012"},
    };
    for (const auto& [titer, text] : cases)
        EXPECT_EQ(TiterText(titer), QString::fromLatin1(text)) << titer;
}

} // namespace
