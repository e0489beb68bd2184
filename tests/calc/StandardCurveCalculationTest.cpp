// The standard-curve method through the whole calculation: samples read off the plate's curve with their dilutions
// and range flags, judged from their concentrations, and the stops that leave the earlier results standing.
#include "calc/ResultCalculation.h"
#include "tests/calc/CurvePlate.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using Outcome = CalculationResult::Outcome;

// One sample row as the calculation must produce it. concentration stays empty for a sample
// outside the range, and extrapolated is given only where the test expects a value past the range.
struct ExpectedRow
{
    const char* id;
    std::optional<double> concentration;
    ConcentrationFlag flag;
    double dilution;
    Judgment judgment;
    const char* shown; // the concentration column's text
    // Defaults to empty so rows without an extrapolated value can leave it out. Here only S4 sets
    // it, to 0.2; the next test expects that 0.2 times a dilution of 40, which is 8.
    std::optional<double> extrapolated = std::nullopt;
};

// Runs the whole calculation on the laid plate, checks the fit against the constants the plate was
// laid from, then checks each row against the ExpectedRow table.
TEST(StandardCurveCalculation, ReadsEverySampleOffThePlatesCurve)
{
    CalcFixture f;
    CurvePlate::Lay(f);
    const CalculationResult result = CalculateResults(f.record, f.services);
    // The joined messages are printed on failure, so an outcome other than Completed shows its
    // reason.
    EXPECT_EQ(result.outcome, Outcome::Completed) << result.messages.join('\n').toStdString();
    EXPECT_TRUE(result.messages.isEmpty());

    ASSERT_TRUE(result.curve);
    const StandardCurve& curve = *result.curve;
    // C is held to 1e-3, while A, B and D are held to 1e-4.
    EXPECT_NEAR(curve.curve.A(), CurvePlate::kA, 1e-4);
    EXPECT_NEAR(curve.curve.B(), CurvePlate::kB, 1e-4);
    EXPECT_NEAR(curve.curve.C(), CurvePlate::kC, 1e-3);
    EXPECT_NEAR(curve.curve.D(), CurvePlate::kD, 1e-4);
    EXPECT_EQ(curve.unit, QStringLiteral("ng/mL"));
    EXPECT_EQ(curve.lloq, 0.5);
    EXPECT_EQ(curve.uloq, 50);
    // Eight levels are expected; index 3 is STD4, the fourth.
    ASSERT_EQ(curve.standards.size(), 8);
    // The blank comes off the standards too: STD4's mean is the curve at 2.5 ng/mL.
    EXPECT_NEAR(curve.standards[3].meanResponse, CurvePlate::Response(2.5), 1e-5);
    // Recovery is the back-calculated concentration over the nominal one, times 100. So 100 means
    // STD4 reads back its own 2.5 ng/mL.
    EXPECT_NEAR(*curve.standards[3].recoveryPercent, 100, 0.01);

    // The blank takes rows[0], so expected[i] is checked against rows[i + 1].
    const ExpectedRow expected[] = {
        {"S1", 3.0, ConcentrationFlag::None, 1, Judgment::Negative, "3.000"},
        {"S2", 60.0, ConcentrationFlag::None, 10, Judgment::Positive, "60.00"},
        // Outside the range only the bound is shown, and it decides "C<5" and "C>=5".
        {"S3", std::nullopt, ConcentrationFlag::AboveUloq, 1, Judgment::Positive, ">50.00 >ULOQ"},
        {"S4", std::nullopt, ConcentrationFlag::BelowLloq, 1, Judgment::Negative, "<0.5000 <LLOQ", 0.2},
    };
    // One blank row plus the four samples.
    ASSERT_EQ(result.RowCount(), 5);
    EXPECT_EQ(result.rows[0].id, QStringLiteral("B"));
    // The blank row has no dilution at all, unlike each sample checked below.
    EXPECT_FALSE(result.rows[0].dilution);
    for (int i = 0; i < 4; ++i) {
        const ExpectedRow& e = expected[i];
        const ResultRow& row = result.rows[i + 1];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(row.id, QString::fromUtf8(e.id));
        EXPECT_EQ(row.concentration.has_value(), e.concentration.has_value());
        // Both sides are checked, so a presence mismatch already reported above never dereferences
        // an empty optional. The tolerance is relative, e.g. ±0.006 for S2's 60.
        if (e.concentration && row.concentration) {
            EXPECT_NEAR(*row.concentration, *e.concentration, *e.concentration * 1e-4);
        }
        EXPECT_EQ(row.concentrationFlag, e.flag);
        EXPECT_EQ(row.dilution, e.dilution);
        EXPECT_EQ(row.judgment, e.judgment);
        EXPECT_EQ(row.ConcentrationText(), QString::fromUtf8(e.shown));
        // Under this method a row carries its result in concentration, and value stays empty.
        EXPECT_FALSE(row.value);
        // ASSERT rather than EXPECT ends the test before the dereference below when only one side
        // has a value.
        ASSERT_EQ(row.extrapolatedConcentration.has_value(), e.extrapolated.has_value());
        if (e.extrapolated) {
            EXPECT_NEAR(*row.extrapolatedConcentration, *e.extrapolated, *e.extrapolated * 1e-4);
        }
        // A judgment note is expected exactly on the rows flagged out of range: S3 and S4 here.
        EXPECT_EQ(row.judgmentNote.isEmpty(), e.flag == ConcentrationFlag::None);
    }
}

// A sample below the range whose bound, times its dilution, lies above the criteria's limit could be on either side:
// it is left unjudged, with the reason, and no extrapolated number is judged.
TEST(StandardCurveCalculation, ABoundThatDoesNotDecideLeavesTheSampleUnjudged)
{
    CalcFixture f;
    CurvePlate::Lay(f);
    // Sample index 3 is S4. With dilution 40 its LLOQ bound becomes 0.5 × 40 = 20, and the
    // criteria's limit of 5 lies below that, so "<20" cannot tell C<5 from C>=5.
    f.record.SetSampleDilution(3, QStringLiteral("40"));
    const CalculationResult result = CalculateResults(f.record, f.services);
    EXPECT_EQ(result.outcome, Outcome::Completed);
    const ResultRow& s4 = result.rows[4];
    EXPECT_EQ(s4.ConcentrationText(), QStringLiteral("<20.00 <LLOQ"));
    // No judgment is made, neither from the bound nor from the extrapolated 8, though 8 alone
    // would fall on the C>=5 side.
    EXPECT_EQ(s4.judgment, Judgment::None);
    EXPECT_TRUE(s4.judgmentText.isEmpty());
    // The note carries the diluted bound with its unit.
    EXPECT_TRUE(s4.judgmentNote.contains(QStringLiteral("<20.00 ng/mL"))) << s4.judgmentNote.toStdString();
    // The extrapolated value is still reported: the 0.2 from the first test times 40.
    EXPECT_NEAR(*s4.extrapolatedConcentration, 8, 8e-4);
}

// The method's sample mean is the plain mean of its blank-corrected wells: the same in either plate order, and
// negative when the wells lie below the blank.
TEST(StandardCurveCalculation, SampleMeansAreBlankCorrectedWithoutClamping)
{
    // Each case gives S4's two well values and their expected mean. (-0.0198 + 0.0301) / 2 =
    // 0.00515 in either order, and (-0.03 + -0.01) / 2 = -0.02, which stays negative rather than
    // being raised to 0.
    struct
    {
        double first, second, mean;
    } const cases[] = {{-0.0198, 0.0301, 0.00515}, {0.0301, -0.0198, 0.00515}, {-0.03, -0.01, -0.02}};
    // Each case lays a fresh plate, so wells set by an earlier case do not carry over.
    for (const auto& c : cases) {
        CalcFixture f;
        CurvePlate::Lay(f);
        // The two Put calls replace S4's laid wells, so the expected mean is that of the case's
        // two values.
        CurvePlate::Put(f, 7, 2, QStringLiteral("S4"), c.first); // S4's wells, B3 on in plate order
        CurvePlate::Put(f, 0, 3, QStringLiteral("S4"), c.second);
        const CalculationResult result = CalculateResults(f.record, f.services);
        ASSERT_EQ(result.RowCount(), 5);
        // A 1e-12 tolerance leaves room for floating-point rounding only, so the mean is neither
        // rounded nor clamped.
        EXPECT_NEAR(*result.rows[4].averageOd, c.mean, 1e-12) << c.first << ", " << c.second;
        // Whether the mean is slightly positive or negative, it reads below the LLOQ.
        EXPECT_EQ(result.rows[4].concentrationFlag, ConcentrationFlag::BelowLloq);
    }
}

// With both criteria cleared the run still completes. Each row, the blank included, stays
// unjudged, while concentrations are still read, e.g. S2 in rows[2] at 60.
TEST(StandardCurveCalculation, WithoutCriteriaTheConcentrationsStandUnjudged)
{
    CalcFixture f;
    CurvePlate::Lay(f);
    f.Set(ExperimentRecord::NegativeJudgment, "");
    f.Set(ExperimentRecord::PositiveJudgment, "");
    const CalculationResult result = CalculateResults(f.record, f.services);
    EXPECT_EQ(result.outcome, Outcome::Completed);
    ASSERT_EQ(result.RowCount(), 5);
    for (const ResultRow& row : result.rows) {
        EXPECT_EQ(row.judgment, Judgment::None);
        EXPECT_TRUE(row.judgmentText.isEmpty());
    }
    EXPECT_NEAR(*result.rows[2].concentration, 60, 0.01);
}

// One way to break the laid plate, and what the calculation must answer: the outcome and the start
// of its first message.
struct StopCase
{
    const char* name;
    // Applied to a freshly laid plate before the calculation runs.
    std::function<void(CalcFixture&)> change;
    Outcome outcome;
    // Matched as a prefix, so a case can leave off a figure that follows, such as the R² value.
    const char* message;
};

// Lets gtest print a failing case by its name.
void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class StandardCurveStops : public ::testing::TestWithParam<StopCase>
{
};

// Every stop names its cause; those before the results keep no rows, a rejected curve keeps the control rows as an
// invalid plate does.
TEST_P(StandardCurveStops, NameTheirCause)
{
    CalcFixture f;
    CurvePlate::Lay(f);
    // The change comes after Lay, so it overrides what Lay set.
    GetParam().change(f);
    const CalculationResult result = CalculateResults(f.record, f.services);
    EXPECT_EQ(result.outcome, GetParam().outcome);
    ASSERT_FALSE(result.messages.isEmpty());
    EXPECT_TRUE(result.messages.first().startsWith(QString::fromUtf8(GetParam().message)))
        << result.messages.first().toStdString();
    // A rejected curve or a failed validity condition still yields rows, and each of them must be
    // a control row.
    if (GetParam().outcome == Outcome::InvalidResult) {
        EXPECT_FALSE(result.rows.isEmpty());
        for (const ResultRow& row : result.rows)
            EXPECT_TRUE(row.IsControl()) << row.id.toStdString();
    } else if (!result.ReplacedResults()) {
        EXPECT_TRUE(result.rows.isEmpty());
        EXPECT_FALSE(result.curve);
    }
}

// Sets one response at sixteen positions: first index 0 to 7, second index 0 or 1 (e.g. well 9 →
// (1, 1)). MissingLevelWells treats (7, 1) as an STD8 well.
void AllStandardsAt(CalcFixture& f, double response)
{
    for (int well = 0; well < 16; ++well)
        f.record.SetAbsorbance(well % 8, well / 8, QString::number(response));
}

// Each case changes one thing on the laid plate. OneCriterionOnly clears just the negative
// criterion and fails, whereas clearing both in WithoutCriteriaTheConcentrationsStandUnjudged
// completes.
INSTANTIATE_TEST_SUITE_P(
    Plate, StandardCurveStops,
    ::testing::Values(
        StopCase{"TooFewLevelsFor5PL",
                 [](CalcFixture& f) {
                     // A 5PL fit needs five levels; the plate is cut to four, with four
                     // concentrations to match.
                     f.Set(ExperimentRecord::CurveModel, "5PL");
                     f.Set(ExperimentRecord::StandardCount, "4");
                     f.Set(ExperimentRecord::StandardConcentrations, "0;0.5;1;2.5");
                 },
                 Outcome::CurveFailed, "A 5PL curve needs at least 5 standard levels with at least 1 well each."},
        StopCase{"ConcentrationsNotIncreasing",
                 [](CalcFixture& f) { f.Set(ExperimentRecord::StandardConcentrations, "0;0.5;1;2.5;5;10;50;25"); },
                 Outcome::CurveFailed,
                 "The standard concentrations must rise from STD1 on and not be below 0: 0;0.5;1;2.5;5;10;50;25"},
        StopCase{"MissingLevelWells", [](CalcFixture& f) { f.record.SetLayoutCode(7, 1, QStringLiteral("-")); },
                 Outcome::LayoutError, "Standard STD8 plate layout error: 2 wells wanted, 1 on the plate."},
        StopCase{
            "NonPositiveDilution",
            [](CalcFixture& f) { f.record.SetSampleCell(2, ExperimentRecord::DilutionColumn, QStringLiteral("0")); },
            Outcome::CurveFailed, "The dilution of sample S3 must be a number above 0: \"0\""},
        StopCase{"FlatStandards", [](CalcFixture& f) { AllStandardsAt(f, 0.8); }, Outcome::CurveFailed,
                 "The standard curve is flat"},
        StopCase{"CurveBelowTheMinimumR2",
                 [](CalcFixture& f) {
                     // A straight line through the plate's standards falls below an R² of 0.999,
                     // so the curve is rejected and the run ends as an invalid result.
                     f.Set(ExperimentRecord::CurveModel, "linear");
                     f.Set(ExperimentRecord::CurveMinR2, "0.999");
                 },
                 Outcome::InvalidResult, "Standard curve not accepted: R² = "},
        StopCase{"ValidityConditionThatFails",
                 [](CalcFixture& f) {
                     // A single negative control of 0.5 at (0, 11) cannot meet N>=1, so the
                     // validity condition fails.
                     f.Set(ExperimentRecord::Reference1, "N>=1");
                     f.Set(ExperimentRecord::NegativeCtrlRepeats, "1");
                     f.record.SetLayoutCode(0, 11, QStringLiteral("N"));
                     f.record.SetAbsorbance(0, 11, QStringLiteral("0.5"));
                 },
                 Outcome::InvalidResult, "Conditions not met"},
        StopCase{"OneCriterionOnly", [](CalcFixture& f) { f.Set(ExperimentRecord::NegativeJudgment, ""); },
                 Outcome::FormulaFailed, "Negative criterion is empty"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
