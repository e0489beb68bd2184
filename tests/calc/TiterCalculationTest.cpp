/*
 * Checks titer calculation on top of the S/P result calculation. TiterPlate lays out a four-sample
 * plate and sets the three titer settings. Each test changes one part, runs CalculateResults once
 * and reads the rows and the plate's TiterSummary. Expected titers follow log10(titer) =
 * slope·log10(S/P) + intercept, so rows whose S/P is at or below 0 get none. Bad settings must
 * give exactly one message and a result without titers; a failed formula still gives a summary,
 * and an invalid plate gives none.
 */
#include "calc/ResultCalculation.h"
#include "tests/calc/CalcFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Outcome = CalculationResult::Outcome;

// Traced: log10(1.01) = 0.00432, times 1.464 is 0.00633, plus 3.197 is 3.2033, and 10^3.2033 ≈
// 1597.08.
constexpr double kS1Titer = 1597.0793384649057; // S/P 1.01
// log10(0.4) = -0.3979, times 1.464 is -0.5826, plus 3.197 is 2.6144, and 10^2.6144 ≈ 411.5.
constexpr double kS4Titer = 411.54357633884723; // S/P 0.4

// S/P preset with P = 1.1 and N = 0.1, so S/P = S - 0.1: S1 1.01, S2 0, S3 -0.05, S4 0.4.
void TiterPlate(CalcFixture& f)
{
    // Index 0 selects the S/P method, whose (S - N)/(P - N) reading gives the S/P values listed
    // above, since P - N is 1.0 here.
    f.record.ApplyMethodPreset(JudgmentMethod::FromIndex(0));
    // Four samples, so each of S1 to S4 in the layout has a row in the sample table.
    f.Samples(4, "1");
    f.Plate({{"A1", "P", "1.1"},
             {"B1", "P", "1.1"},
             {"C1", "N", "0.1"},
             {"D1", "N", "0.1"},
             {"E1", "S1", "1.11"},
             {"F1", "S2", "0.1"},
             {"G1", "S3", "0.05"},
             {"H1", "S4", "0.5"}});
    f.Set(ExperimentRecord::TiterSlope, "1.464");
    f.Set(ExperimentRecord::TiterIntercept, "3.197");
    // Bands end at 396 and 1000; an open band after them takes titers above 1000.
    f.Set(ExperimentRecord::TiterGroups, "396,1000");
}

TEST(TiterCalculation, EverySampleRowGetsItsTiterAndThePlateItsProfile)
{
    CalcFixture f;
    TiterPlate(f);
    const CalculationResult r = CalculateResults(f.record, f.services);
    ASSERT_TRUE(r.IsCompleted());
    EXPECT_TRUE(f.services.messages.isEmpty());
    ASSERT_TRUE(r.withTiters);
    // Two control rows (P, N) come before the four samples.
    ASSERT_EQ(r.RowCount(), 6);
    QStringList judgments;
    for (const ResultRow& row : r.rows)
        judgments << row.judgmentText;
    // Controls carry no judgment; under the preset's criterion S1 and S4 are positive, S2 and S3
    // negative.
    EXPECT_EQ(judgments, (QStringList{"", "", "+", "-", "-", "+"}));
    EXPECT_FALSE(r.rows.at(0).titer || r.rows.at(1).titer); // controls
    ASSERT_TRUE(r.rows.at(2).titer && r.rows.at(5).titer);
    EXPECT_NEAR(*r.rows.at(2).titer, kS1Titer, 1e-6);
    EXPECT_NEAR(*r.rows.at(5).titer, kS4Titer, 1e-6);
    EXPECT_FALSE(r.rows.at(3).titer); // S/P 0
    EXPECT_FALSE(r.rows.at(4).titer); // S/P below 0

    ASSERT_TRUE(r.titerSummary.has_value());
    const TiterSummary& s = *r.titerSummary;
    EXPECT_EQ(s.titerCount, 2);
    // S2 and S3, whose S/P of 0 and -0.05 has no logarithm.
    EXPECT_EQ(s.withoutTiter, 2);
    EXPECT_NEAR(*s.gmt, std::sqrt(kS1Titer * kS4Titer), 1e-6);
    EXPECT_NEAR(*s.mean, (kS1Titer + kS4Titer) / 2, 1e-6);
    // Two positives out of the four judged samples, not out of the two with titers, which would
    // give 100.
    EXPECT_DOUBLE_EQ(*s.positivePercent, 50.0);
    // Counts per band, not cumulative: 411.5 falls in the band up to 1000, 1597 in the open band,
    // none in the band up to 396.
    EXPECT_EQ(s.groups, (QVector<TiterGroup>{{396, 0}, {1000, 1}, {std::nullopt, 1}}));
}

TEST(TiterCalculation, WithoutSettingsNothingChanges)
{
    CalcFixture f;
    TiterPlate(f);
    for (ExperimentRecord::Field field :
         {ExperimentRecord::TiterSlope, ExperimentRecord::TiterIntercept, ExperimentRecord::TiterGroups})
        f.record.SetText(field, QString());
    const CalculationResult r = CalculateResults(f.record, f.services);
    ASSERT_TRUE(r.IsCompleted());
    EXPECT_FALSE(r.withTiters);
    EXPECT_FALSE(r.titerSummary.has_value());
}

struct BadSettingsCase
{
    const char* name;
    const char* slope;
    const char* intercept;
    const char* groups;
    const char* message;
};

class BadTiterSettings : public ::testing::TestWithParam<BadSettingsCase>
{
};

TEST_P(BadTiterSettings, SayOnceAndCalculateWithoutTiters)
{
    const BadSettingsCase& c = GetParam();
    CalcFixture f;
    TiterPlate(f);
    f.Set(ExperimentRecord::TiterSlope, c.slope);
    f.Set(ExperimentRecord::TiterIntercept, c.intercept);
    f.Set(ExperimentRecord::TiterGroups, c.groups);
    const CalculationResult r = CalculateResults(f.record, f.services);
    ASSERT_TRUE(r.IsCompleted());
    // Exactly one message, with the case's text.
    EXPECT_EQ(f.services.messages, QStringList{QString::fromUtf8(c.message)});
    EXPECT_FALSE(r.withTiters);
    // The plate still calculates all six rows.
    EXPECT_EQ(r.RowCount(), 6);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadTiterSettings,
    ::testing::Values(
        BadSettingsCase{"slope_only", "1.464", "", "", "Enter both titer slope and intercept; no titers this time."},
        BadSettingsCase{"not_a_number", "1.464", "b", "",
                        "Titer slope or intercept is not a number; no titers this time."},
        BadSettingsCase{"falling_groups", "1.464", "3.197", "1000,396",
                        "Titer groups must be rising positive numbers separated by commas; no titers this time."}),
    [](const auto& info) { return std::string(info.param.name); });

// With one titer every figure equals that titer, and the CV, which needs a spread, is absent.
TEST(TiterCalculation, SingleSampleHasEveryFigureButTheCv)
{
    CalcFixture f;
    TiterPlate(f);
    f.Samples(1, "1");
    // Emptying these wells drops S2 to S4 from the layout, so only S1 stays on the plate.
    f.Plate({{"F1", "-", ""}, {"G1", "-", ""}, {"H1", "-", ""}});
    const CalculationResult r = CalculateResults(f.record, f.services);
    ASSERT_TRUE(r.IsCompleted());
    const TiterSummary& s = *r.titerSummary;
    EXPECT_NEAR(*s.gmt, kS1Titer, 1e-6);
    EXPECT_NEAR(*s.min, kS1Titer, 1e-6);
    EXPECT_FALSE(s.cv.has_value());
    EXPECT_DOUBLE_EQ(*s.positivePercent, 100.0);
}

TEST(TiterCalculation, FailedRowsHaveNoTiterAndNoShareInThePositives)
{
    CalcFixture f;
    TiterPlate(f);
    // A criterion naming N cannot be evaluated: every sample row shows the error word.
    f.Set(ExperimentRecord::PositiveJudgment, "SP>=N");
    const CalculationResult r = CalculateResults(f.record, f.services);
    EXPECT_EQ(r.outcome, Outcome::FormulaFailed);
    ASSERT_EQ(r.RowCount(), 6);
    for (const ResultRow& row : r.rows.mid(2))
        EXPECT_EQ(row.ValueText(), QStringLiteral("Error"));
    for (const ResultRow& row : r.rows)
        EXPECT_FALSE(row.titer.has_value());
    // The summary is still present on FormulaFailed, unlike on InvalidResult below, but it counts
    // nothing and leaves the positive share unset.
    EXPECT_EQ(r.titerSummary->titerCount, 0);
    EXPECT_FALSE(r.titerSummary->positivePercent.has_value());
}

TEST(TiterCalculation, InvalidPlateHasNoProfile)
{
    CalcFixture f;
    TiterPlate(f);
    // Positive controls at 0.2 against negatives at 0.1 make the plate invalid under the preset.
    f.Plate({{"A1", "P", "0.2"}, {"B1", "P", "0.2"}});
    const CalculationResult r = CalculateResults(f.record, f.services);
    EXPECT_EQ(r.outcome, Outcome::InvalidResult);
    EXPECT_FALSE(r.titerSummary.has_value());
}

} // namespace
