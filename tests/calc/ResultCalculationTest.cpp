/*
 * Runs CalculateResults over records built with CalcFixture and checks what each plate gives. It
 * checks the rows for each control and sample in plate order, with their average OD, value and
 * judgment texts, and the coefficient of variation. It also checks each way the calculation stops
 * and the message it leaves in f.services.messages. Helpers flatten rows into their shown cells.
 * ResultShownAfter, given an earlier result, shows which rows stay on screen after a stop.
 * SetEnglish(false) switches the expected messages and words to Chinese.
 */
#include "calc/ResultCalculation.h"
#include "tests/calc/CalcFixture.h"

#include <gtest/gtest.h>

namespace {

using Outcome = CalculationResult::Outcome;

// A row's cells as they are shown.
QStringList Row(const CalculationResult& r, int i)
{
    // rows.value returns a default row for an index out of range, so a missing row compares as
    // empty cells instead of crashing.
    const ResultRow row = r.rows.value(i);
    return {row.id, row.wells, row.AverageOdText(), row.ValueText(), row.judgmentText, row.remark};
}

QStringList Ids(const CalculationResult& r)
{
    // Only the row ids are collected, which is enough to tell the earlier result's "old" row from
    // new ones.
    QStringList ids;
    for (const ResultRow& row : r.rows)
        ids << row.id;
    return ids;
}

// What was shown before the calculation under test.
CalculationResult EarlierResult()
{
    // One row with id "old" and a CV of 0.5. Whatever ResultShownAfter keeps of this result shows
    // up in the tests below.
    CalculationResult earlier;
    ResultRow old;
    old.id = QStringLiteral("old");
    earlier.rows << old;
    earlier.cv = 0.5;
    return earlier;
}

// P 1.25/1.15, N 0.11/0.09, S1 0.50/0.46, S2 0.20/0.16 with the S/P preset.
void SpPlate(CalcFixture& f)
{
    // Preset 0 is the S/P method. The plate has two samples with two wells each, laid down column
    // 1 in plate order.
    f.record.ApplyMethodPreset(JudgmentMethod::FromIndex(0));
    f.Samples(2, "2");
    f.Plate({{"A1", "P", "1.25"},
             {"B1", "P", "1.15"},
             {"C1", "N", "0.11"},
             {"D1", "N", "0.09"},
             {"E1", "S1", "0.50"},
             {"F1", "S1", "0.46"},
             {"G1", "S2", "0.20"},
             {"H1", "S2", "0.16"}});
}

TEST(Calculation, SpExampleGivesRowsInPlateOrderAndCv)
{
    CalcFixture f;
    SpPlate(f);
    // The remark set on sample row 0 must come back on S1's row.
    f.record.SetSampleCell(0, ExperimentRecord::RemarkColumn, QStringLiteral("sow 17"));
    const CalculationResult r = CalculateResults(f.record, f.services);
    ASSERT_TRUE(r.IsCompleted());
    EXPECT_TRUE(f.services.messages.isEmpty()) << f.services.messages.join('|').toStdString();
    ASSERT_EQ(r.RowCount(), 4);
    // P averages (1.25 + 1.15) / 2 = 1.2000. Control rows have no value or judgment.
    EXPECT_EQ(Row(r, 0), (QStringList{"P", "A1,B1", "1.2000", "", "", ""}));
    EXPECT_EQ(Row(r, 1), (QStringList{"N", "C1,D1", "0.1000", "", "", ""}));
    // S1 is (0.48 − 0.10) / (1.20 − 0.10) = 0.345, shown as 0.35. S2 is (0.18 − 0.10) / 1.10 =
    // 0.073, shown as 0.07.
    EXPECT_EQ(Row(r, 2), (QStringList{"S1", "E1,F1", "0.4800", "0.35", "+", "sow 17"}));
    EXPECT_EQ(Row(r, 3), (QStringList{"S2", "G1,H1", "0.1800", "0.07", "-", ""}));
    ASSERT_TRUE(r.cv.has_value());
    // The CV is taken over the samples' average ODs, using the n−1 standard deviation. For 0.48
    // and 0.18 the mean is 0.33 and the deviation 0.3/√2 ≈ 0.2121, so 0.2121/0.33 ≈ 0.6428.
    EXPECT_NEAR(*r.cv, 0.642824346533225, 1e-12);
    ASSERT_EQ(r.histogram.bars.size(), 7);
}

// One plate of two P wells, two N wells and one S1 well, with the texts that override the preset
// and the cells expected.
struct SampleCase
{
    const char* name;
    int method;           // preset, or -1 to keep the texts below
    const char* formula;  // nullptr keeps the preset's
    const char* negative; // nullptr keeps the preset's
    const char* positive;
    const char* nOd; // both negative wells
    const char* pOd; // both positive wells
    const char* sOd; // the one sample well
    // The N row's average OD text, which shows any change made by an additional rule.
    const char* controlN;
    const char* od;
    const char* value;
    const char* judgment;
};

class SampleRows : public ::testing::TestWithParam<SampleCase>
{
};

TEST_P(SampleRows, GiveValueAndJudgment)
{
    const SampleCase& c = GetParam();
    CalcFixture f;
    f.record.ApplyMethodPreset(JudgmentMethod::FromIndex(c.method));
    if (c.formula)
        f.Set(ExperimentRecord::ThresholdFormula, c.formula);
    if (c.negative)
        f.Set(ExperimentRecord::NegativeJudgment, c.negative);
    if (c.positive)
        f.Set(ExperimentRecord::PositiveJudgment, c.positive);
    f.Samples(1, "1");
    // With one sample well, the sample row lists E1 alone.
    f.Plate({{"A1", "P", c.pOd}, {"B1", "P", c.pOd}, {"C1", "N", c.nOd}, {"D1", "N", c.nOd}, {"E1", "S1", c.sOd}});
    const CalculationResult r = CalculateResults(f.record, f.services);
    ASSERT_TRUE(r.IsCompleted()) << f.services.messages.join('|').toStdString();
    ASSERT_EQ(r.RowCount(), 3);
    EXPECT_EQ(r.rows.at(1).AverageOdText(), QString::fromUtf8(c.controlN));
    EXPECT_EQ(Row(r, 2), (QStringList{"S1", "E1", c.od, c.value, c.judgment, ""}));
    EXPECT_FALSE(r.cv.has_value()) << "one sample row has no coefficient of variation";
}

INSTANTIATE_TEST_SUITE_P(Cases, SampleRows,
                         ::testing::Values(SampleCase{"PI", 1, nullptr, nullptr, nullptr, "1.2", "0.1", "0.5", "1.2000",
                                                      "0.5000", "58.33%", "+"},
                                           // the additional rule lifts N from 0.05 to 0.1; cut-off 2.1 * 0.1
                                           SampleCase{"CutOff", 2, nullptr, nullptr, nullptr, "0.05", "1.2", "0.15",
                                                      "0.1000", "0.1500", "0.21", "-"},
                                           SampleCase{"Suspicious", 0, nullptr, nullptr, "SP>=0.3", "0.1", "1.1",
                                                      "0.35", "0.1000", "0.3500", "0.25", "Suspicious"},
                                           SampleCase{"BothTrue", 0, nullptr, "SP<0.5", nullptr, "0.1", "1.1", "0.35",
                                                      "0.1000", "0.3500", "0.25", "+"},
                                           SampleCase{"NameWithBlanks", 0, "SP = (S-N)/(P-N)", nullptr, nullptr, "0.1",
                                                      "1.1", "0.35", "0.1000", "0.3500", "0.25", "+"},
                                           SampleCase{"ExponentFreeSmallAverage", 0, "A=S*1000", "A<0.2", "A>=0.38",
                                                      "0.05", "1.0", "0.00005", "0.0500", "0.0001", "0.05", "-"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Results computed after SetEnglish(false) carry Chinese words, here for the same suspicious
// sample as in the English cases.
TEST(Calculation, JudgmentWordsFollowTheCurrentLanguage)
{
    CalcFixture f;
    f.record.ApplyMethodPreset(JudgmentMethod::FromIndex(0));
    f.Set(ExperimentRecord::PositiveJudgment, "SP>=0.3");
    f.Samples(1, "1");
    f.Plate({{"A1", "P", "1.1"}, {"B1", "P", "1.1"}, {"C1", "N", "0.1"}, {"D1", "N", "0.1"}, {"E1", "S1", "0.35"}});
    SetEnglish(false);
    const CalculationResult suspicious = CalculateResults(f.record, f.services);
    ASSERT_TRUE(suspicious.IsCompleted());
    EXPECT_EQ(suspicious.rows.at(2).judgmentText, QStringLiteral("可疑"));
    // The missing ")" makes the threshold formula fail, so the sample gets the Chinese error word
    // in both value and judgment.
    f.Set(ExperimentRecord::ThresholdFormula, "SP=(S-N)/(P-N");
    const CalculationResult failed = CalculateResults(f.record, f.services);
    EXPECT_EQ(failed.outcome, Outcome::FormulaFailed);
    EXPECT_EQ(failed.rows.at(2).ValueText(), QStringLiteral("错误"));
    EXPECT_EQ(failed.rows.at(2).judgmentText, QStringLiteral("错误"));
}

// Preset 3 uses a blank well. Reference2 is replaced by "P>=0", which holds for this plate.
TEST(Calculation, BlankCorrectionFloorsTheRunningSum)
{
    CalcFixture f;
    f.record.ApplyMethodPreset(JudgmentMethod::FromIndex(3)); // one blank well
    f.Set(ExperimentRecord::Reference2, "P>=0");
    f.Samples(1, "1");
    // N wells in plate order: C1 = 0.04 first, then A2 = 0.08; blank 0.05 gives sums 0 and 0.03.
    f.Plate({{"A1", "B", "0.05"},
             {"B1", "P", "0.9"},
             {"D1", "P", "0.7"},
             {"C1", "N", "0.04"},
             {"A2", "N", "0.08"},
             {"E1", "S1", "0.5"}});
    const CalculationResult r = CalculateResults(f.record, f.services);
    ASSERT_TRUE(r.IsCompleted()) << f.services.messages.join('|').toStdString();
    ASSERT_EQ(r.RowCount(), 4);
    // The blank row shows its raw OD, 0.0500.
    EXPECT_EQ(Row(r, 0), (QStringList{"B", "A1", "0.0500", "", "", ""}));
    // P is (0.9 − 0.05 + 0.7 − 0.05) / 2 = 0.7500.
    EXPECT_EQ(r.rows.at(1).AverageOdText(), QStringLiteral("0.7500"));
    // For N, C1 gives 0.04 − 0.05 < 0, floored to 0, and A2 then adds 0.03, so 0.03 / 2 = 0.0150.
    // Were A2 first, the sum would go 0.03 and then 0.02, giving 0.0100, so the plate order
    // matters.
    EXPECT_EQ(Row(r, 2), (QStringList{"N", "C1,A2", "0.0150", "", "", ""}));
    // S1 is 0.5 − 0.05 = 0.4500.
    EXPECT_EQ(r.rows.at(3).AverageOdText(), QStringLiteral("0.4500"));
}

// Counts typed over SpPlate's layout; samples −1 empties SampleCount instead of setting rows.
struct LayoutCase
{
    const char* name;
    const char* pCount;
    const char* blankCount;
    int samples;
    const char* message;
};

class LayoutErrors : public ::testing::TestWithParam<LayoutCase>
{
};

// Each layout stop leaves exactly one message and keeps the earlier "old" row shown.
TEST_P(LayoutErrors, StopBeforeTheResultsChange)
{
    const LayoutCase& c = GetParam();
    CalcFixture f;
    SpPlate(f);
    f.Set(ExperimentRecord::PositiveCtrlRepeats, c.pCount);
    f.Set(ExperimentRecord::BlankRepeats, c.blankCount);
    if (c.samples >= 0)
        f.Samples(c.samples, "2");
    else
        f.Set(ExperimentRecord::SampleCount, ""); // one empty row with replicates from SampleRepeats
    const CalculationResult result = CalculateResults(f.record, f.services);
    EXPECT_EQ(result.outcome, Outcome::LayoutError);
    EXPECT_EQ(f.services.messages, QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(Ids(ResultShownAfter(EarlierResult(), result)), QStringList{"old"});
}

// Three P wells are wanted where two are laid out, and one blank is wanted where none exists. A
// third sample has no wells. The empty row's id is empty, which leaves two spaces in its message.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutErrors,
    ::testing::Values(LayoutCase{"ThreePWellsForTwo", "3", "0", 2, "Positive control plate layout error!"},
                      LayoutCase{"MissingBlank", "2", "1", 2, "Blank well plate layout error!"},
                      LayoutCase{"ThirdSampleHasNoWells", "2", "0", 3, "Sample S3 plate layout error!"},
                      LayoutCase{"RowWithoutId", "2", "0", -1, "Sample  plate layout error!"},
                      // the count lowered from 2 to 1: S2's wells are still laid out
                      LayoutCase{"WellsOfARemovedSample", "2", "0", 1,
                                 "The plate layout has wells of samples the sample table does not have: S2 (G1,H1). "
                                 "Clear those wells or raise the sample count."}),
    [](const auto& info) { return std::string(info.param.name); });

// A saturated well has no OD: an assigned one stops the calculation with its name, an unassigned one is ignored.
TEST(Calculation, SaturatedAssignedWellStopsBeforeTheResultsChange)
{
    CalcFixture f;
    SpPlate(f);
    // "OVER" in E1, a well of S1, stops the calculation; the same text in A2, marked "-", does
    // not.
    f.Plate({{"E1", "S1", "OVER"}, {"A2", "-", "OVER"}});
    const CalculationResult result = CalculateResults(f.record, f.services);
    EXPECT_EQ(result.outcome, Outcome::SaturatedWell);
    ASSERT_EQ(f.services.messages.size(), 1);
    // Only the ending ": E1." is checked, the well named last in the message.
    EXPECT_TRUE(f.services.messages.first().contains(QStringLiteral(": E1.")))
        << f.services.messages.first().toStdString();
    EXPECT_EQ(Ids(ResultShownAfter(EarlierResult(), result)), QStringList{"old"});

    f.services.messages.clear();
    // With E1 given a number again, the same record completes.
    f.Plate({{"E1", "S1", "0.50"}});
    EXPECT_TRUE(CalculateResults(f.record, f.services).IsCompleted());
}

// A used well without a number has no OD either: reading it as 0 would judge the plate on a value nobody measured.
// The calculation stops naming every such well in plate order; "0.0000" is a value, an unassigned well is ignored.
struct AbsorbanceCase
{
    const char* name;
    const char* positive; // well A1, a positive control
    const char* sample;   // well G1, of sample S2
    const char* named;    // the wells the message names; nullptr: the calculation completes
};

class UnreadableWells : public ::testing::TestWithParam<AbsorbanceCase>
{
};

TEST_P(UnreadableWells, StopTheCalculationNamingTheWells)
{
    const AbsorbanceCase& c = GetParam();
    CalcFixture f;
    SpPlate(f);
    // A2 ("abc") and B2 (empty) are marked "-" and must never be named.
    f.Plate({{"A1", "P", c.positive}, {"G1", "S2", c.sample}, {"A2", "-", "abc"}, {"B2", "-", ""}});
    const CalculationResult result = CalculateResults(f.record, f.services);
    if (!c.named) {
        EXPECT_TRUE(result.IsCompleted()) << f.services.messages.join('|').toStdString();
        return;
    }
    EXPECT_EQ(result.outcome, Outcome::UnreadableWell);
    // A stop for unreadable wells replaces no results and produces no rows.
    EXPECT_FALSE(result.ReplacedResults());
    EXPECT_TRUE(result.rows.isEmpty());
    // The named wells are joined by ", " in plate order, so A1 comes before G1.
    EXPECT_EQ(f.services.messages, QStringList{QStringLiteral("These wells have no absorbance (empty or not a number) "
                                                              "and cannot be calculated: %1. Enter their absorbances.")
                                                   .arg(QString::fromUtf8(c.named))});
}

// Blanks only, NaN, both infinities, an overflowing 1e999 and a decimal comma each count as no
// absorbance. 0.0000 and exponent forms such as 1.25e0 and 2e-1 are values.
INSTANTIATE_TEST_SUITE_P(Values, UnreadableWells,
                         ::testing::Values(AbsorbanceCase{"Empty", "", "", "A1, G1"},
                                           AbsorbanceCase{"Blanks", "  ", "0.20", "A1"},
                                           AbsorbanceCase{"Letters", "1.25", "abc", "G1"},
                                           AbsorbanceCase{"NaN", "NaN", "NaN", "A1, G1"},
                                           AbsorbanceCase{"Infinity", "INF", "0.20", "A1"},
                                           AbsorbanceCase{"NegativeInfinity", "1.25", "-inf", "G1"},
                                           AbsorbanceCase{"BeyondTheLargestNumber", "1e999", "0.20", "A1"},
                                           AbsorbanceCase{"DecimalComma", "1.25", "0,2", "G1"},
                                           AbsorbanceCase{"ZeroIsAValue", "1.25", "0.0000", nullptr},
                                           AbsorbanceCase{"ExponentIsAValue", "1.25e0", "2e-1", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same stop in Chinese, with the well name inside the translated sentence.
TEST(Calculation, UnreadableWellsAreNamedInChinese)
{
    CalcFixture f;
    SpPlate(f);
    f.Plate({{"E1", "S1", "abc"}});
    SetEnglish(false);
    EXPECT_EQ(CalculateResults(f.record, f.services).outcome, Outcome::UnreadableWell);
    EXPECT_EQ(f.services.messages,
              QStringList{QStringLiteral("以下孔没有吸光度（空或不是数字），无法计算：E1。请填入这些孔的吸光度。")});
}

// Reference1 and additional-rule texts typed over SpPlate, with the outcome expected and the
// single message, if any.
struct StopCase
{
    const char* name;
    const char* reference1;
    const char* additional;
    Outcome stop;
    const char* message; // nullptr: no message
};

class RulesAndValidity : public ::testing::TestWithParam<StopCase>
{
};

TEST_P(RulesAndValidity, ShowTheirMessageAndStopOrGoOn)
{
    const StopCase& c = GetParam();
    CalcFixture f;
    SpPlate(f);
    f.Set(ExperimentRecord::Reference1, c.reference1);
    f.Set(ExperimentRecord::AdditionalCondition, c.additional);
    const CalculationResult result = CalculateResults(f.record, f.services);
    EXPECT_EQ(result.outcome, c.stop);
    // The messages handed to the services and the ones kept in the result must be the same list.
    EXPECT_EQ(f.services.messages, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
    EXPECT_EQ(result.messages, f.services.messages);
    const CalculationResult shown = ResultShownAfter(EarlierResult(), result);
    // After an invalid result only the control rows P and N are shown, the earlier CV stays, and
    // no histogram is built. Any other outcome here shows all four rows.
    if (c.stop == Outcome::InvalidResult) {
        EXPECT_EQ(Ids(shown), (QStringList{"P", "N"}));
        EXPECT_EQ(shown.cv, 0.5) << "the last CV stays with its report";
        EXPECT_TRUE(result.histogram.IsEmpty());
    } else {
        EXPECT_EQ(shown.RowCount(), 4);
    }
}

// With N = 0.1 and P = 1.2, the message lists the controls a condition uses, and none for "1>2". A
// rule not in "if ... then ... = ..." form, or whose value is not a number, warns but the
// calculation completes. A rule aimed at X, or one whose condition fails when run on N/0, passes
// without a message. A rule that does not compile makes the result invalid.
INSTANTIATE_TEST_SUITE_P(
    Cases, RulesAndValidity,
    ::testing::Values(
        StopCase{"ValidityFalse", "N<=0.05", "", Outcome::InvalidResult,
                 "Conditions not met\nReference 1: N<=0.05 with N = 0.1000 is false"},
        StopCase{"ValidityFalseWithBothControls", "P<=N*5%", "", Outcome::InvalidResult,
                 "Conditions not met\nReference 1: P<=N*5% with N = 0.1000, P = 1.2000 is false"},
        StopCase{"ValidityFalseWithoutControls", "1>2", "", Outcome::InvalidResult,
                 "Conditions not met\nReference 1: 1>2 is false"},
        StopCase{"ValidityEmpty", "", "", Outcome::InvalidResult, "Experiment validity condition 1 is empty!"},
        StopCase{"ValidityBracket", "(N<=0.3", "", Outcome::InvalidResult,
                 "Reference 1: The brackets do not match! (near character 1 of \"(N<=0.3\")"},
        StopCase{"ValidityScannerError", "N<=0.3#", "", Outcome::InvalidResult,
                 "Reference 1: A character the formula language does not know! (near character 7 of \"N<=0.3#\")"},
        StopCase{"RuleWrongFormat", "N<=0.3", "when N<0.1 then N=0.1", Outcome::Completed,
                 "Invalid \"if ... then ... = ...\" format"},
        StopCase{"RuleValueNotANumber", "N<=0.3", "if N<0.2 then N=1.2.3", Outcome::Completed,
                 "Invalid \"if ... then ... = ...\" format"},
        StopCase{"RuleOtherTarget", "N<=0.3", "if N<0.2 then X=0.1", Outcome::Completed, nullptr},
        StopCase{"RuleDoesNotCompile", "N<=0.3", "if (N<0.2 then N=0.1", Outcome::InvalidResult,
                 "Additional Condition: The brackets do not match! (near character 4 of \"if (N<0.2 then N=0.1\")"},
        StopCase{"RuleFailsWhenRun", "N<=0.3", "if N/0<1 then N=0.5", Outcome::Completed, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A formula the user typed wrongly: the message names the field and the place in the typed text, although the
// parser saw the text with the numbers put in (N = 0.1 here, SP and S longer still).
struct FormulaFault
{
    const char* name;
    ExperimentRecord::Field field;
    const char* typed;
    const char* message;
};

class FormulaFaults : public ::testing::TestWithParam<FormulaFault>
{
};

TEST_P(FormulaFaults, NameTheFieldAndThePlaceTheUserTyped)
{
    const FormulaFault& c = GetParam();
    CalcFixture f;
    SpPlate(f);
    f.Set(c.field, c.typed);
    // Only the messages are checked; the outcome is left free.
    CalculateResults(f.record, f.services);
    EXPECT_EQ(f.services.messages, QStringList{QString::fromUtf8(c.message)});
}

// Positions count in the typed text from 1. "&" is character 8 of "P>=0.5 & N<0.3", and the
// unmatched "(" is character 10 of "SP=(S-N)/(P-N". The "/" before (N-N) is character 9.
INSTANTIATE_TEST_SUITE_P(
    Fields, FormulaFaults,
    ::testing::Values(
        FormulaFault{"Reference2", ExperimentRecord::Reference2, "P>=0.5 & N<0.3",
                     "Reference 2: A character the formula language does not know! (near character 8 of \"P>=0.5 & "
                     "N<0.3\")"},
        FormulaFault{"Threshold", ExperimentRecord::ThresholdFormula, "SP=(S-N)/(P-N",
                     "Thr. Formula: The brackets do not match! (near character 10 of \"SP=(S-N)/(P-N\")"},
        FormulaFault{"ThresholdDivision", ExperimentRecord::ThresholdFormula, "SP=(S-N)/(N-N)",
                     "Thr. Formula: Division by zero! (near character 9 of \"SP=(S-N)/(N-N)\")"},
        // A comparison gives True or False, which must not pass for a value of 0.
        FormulaFault{"ThresholdNotANumber", ExperimentRecord::ThresholdFormula, "SP=S>N",
                     "Thr. Formula: 'True' is not a valid number"},
        FormulaFault{"NegativeCriterion", ExperimentRecord::NegativeJudgment, "SP<0.2 S",
                     "Negative Criterion: The expression has an error! (near character 8 of \"SP<0.2 S\")"},
        FormulaFault{"PositiveCriterion", ExperimentRecord::PositiveJudgment, "SP>=0.2 and",
                     "Positive Criterion: An operand is missing! (near character 12 of \"SP>=0.2 and\")"}),
    [](const auto& info) { return std::string(info.param.name); });

// The bracket fault in Reference 1 shown in Chinese, with the field name and the position
// translated along with it.
TEST(FormulaFaults, AreShownInChinese)
{
    CalcFixture f;
    SpPlate(f);
    f.Set(ExperimentRecord::Reference1, "(N<=0.3");
    SetEnglish(false);
    CalculateResults(f.record, f.services);
    EXPECT_EQ(f.services.messages, QStringList{QStringLiteral("参考1：括号没有匹配！（在“(N<=0.3”的第1个字符附近）")});
}

// Leading blanks, upper-case IF and THEN, blanks around "=" and text after the number are all
// accepted. N then becomes 0.25, both in its own row and in the sample values.
TEST(Calculation, AdditionalRuleChangesTheControlAndItsRow)
{
    CalcFixture f;
    SpPlate(f);
    f.Set(ExperimentRecord::AdditionalCondition, "  IF N<0.2 THEN N = 0.25 and more text");
    const CalculationResult r = CalculateResults(f.record, f.services);
    ASSERT_TRUE(r.IsCompleted());
    EXPECT_EQ(r.rows.at(1).AverageOdText(), QStringLiteral("0.2500"));
    // S1: (0.48 - 0.25) / (1.2 - 0.25)
    EXPECT_EQ(r.rows.at(2).ValueText(), QStringLiteral("0.24"));
}

// A sample without a calculated value is never judged: its value and judgment are the word for error, the reason is
// shown once for the whole plate, and the calculation does not count as completed.
struct FormulaFailureCase
{
    const char* name;
    const char* formula;  // nullptr keeps the preset's
    const char* negative; // nullptr keeps the preset's
    const char* positive;
    const char* message;
};

class FormulaFailures : public ::testing::TestWithParam<FormulaFailureCase>
{
};

// A formula failure gives FormulaFailed, which is not completed but still reaches the report with
// all four rows.
TEST_P(FormulaFailures, LeaveEverySampleUnjudgedWithOneMessage)
{
    const FormulaFailureCase& c = GetParam();
    CalcFixture f;
    SpPlate(f);
    if (c.formula)
        f.Set(ExperimentRecord::ThresholdFormula, c.formula);
    if (c.negative)
        f.Set(ExperimentRecord::NegativeJudgment, c.negative);
    if (c.positive)
        f.Set(ExperimentRecord::PositiveJudgment, c.positive);
    const CalculationResult r = CalculateResults(f.record, f.services);
    EXPECT_EQ(r.outcome, Outcome::FormulaFailed);
    EXPECT_FALSE(r.IsCompleted());
    EXPECT_TRUE(r.ReachedReport());
    EXPECT_EQ(f.services.messages, QStringList{QString::fromUtf8(c.message)});
    ASSERT_EQ(r.RowCount(), 4);
    // Both samples show their average OD, then "Error" for value and judgment.
    for (int i : {2, 3}) {
        EXPECT_EQ(r.rows.at(i).judgment, Judgment::Error);
        EXPECT_EQ(Row(r, i).mid(2, 3), (QStringList{i == 2 ? "0.4800" : "0.1800", "Error", "Error"}));
    }
}

// "SP= " counts as empty once the name and blanks are removed. In the last case SP<0.5 holds for
// both samples, yet the positive criterion's failure still leaves them unjudged.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormulaFailures,
    ::testing::Values(FormulaFailureCase{"EmptyFormula", "", nullptr, nullptr, "Threshold formula is empty"},
                      FormulaFailureCase{"NameOnly", "SP= ", nullptr, nullptr, "Threshold formula is empty"},
                      FormulaFailureCase{"ZeroDivisor", "SP=S/(P-P)", nullptr, nullptr,
                                         "Thr. Formula: Division by zero! (near character 5 of \"SP=S/(P-P)\")"},
                      FormulaFailureCase{"UnknownFunction", "SP=foo(S)", nullptr, nullptr, "函数foo未定义！"},
                      FormulaFailureCase{"EmptyNegative", nullptr, " ", nullptr, "Negative criterion is empty"},
                      FormulaFailureCase{"EmptyPositive", nullptr, nullptr, "", "Positive criterion is empty"},
                      // every letter left after substitution is a function name without "("
                      FormulaFailureCase{"CriterionWithN", nullptr, "N<0.2", nullptr,
                                         "Negative Criterion: A function call needs an opening bracket. (near "
                                         "character 1 of \"N<0.2\")"},
                      FormulaFailureCase{"NegativeHoldsPositiveFails", nullptr, "SP<0.5", "P>0",
                                         "Positive Criterion: A function call needs an opening bracket. (near "
                                         "character 1 of \"P>0\")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Calculation, OnlyTheFailingSampleIsLeftUnjudged)
{
    CalcFixture f;
    SpPlate(f);
    // S1 (0.48) divides by a number, S2 (0.18) by zero.
    f.Set(ExperimentRecord::ThresholdFormula, "SP=S/(S-0.18)");
    const CalculationResult r = CalculateResults(f.record, f.services);
    // One failing sample is enough for FormulaFailed. S1 still keeps its value, 0.48 / 0.30 =
    // 1.60, and its "+".
    EXPECT_EQ(r.outcome, Outcome::FormulaFailed);
    EXPECT_EQ(Row(r, 2), (QStringList{"S1", "E1,F1", "0.4800", "1.60", "+", ""}));
    EXPECT_EQ(Row(r, 3), (QStringList{"S2", "G1,H1", "0.1800", "Error", "Error", ""}));
}

// An average that overflows stops the calculation with a message naming the control or sample; nothing is shown
// as "INF" and the previous results stay.
struct OverflowCase
{
    const char* name;
    const char* well; // gets 1e308 next to another 1e308 well of the same code
    const char* other;
    const char* message;
};

class Overflow : public ::testing::TestWithParam<OverflowCase>
{
};

// Preset 3 with two blank wells, and both references set to conditions that hold. Two wells of one
// code then get 1e308 each, which fits in a double, but their sum overflows.
TEST_P(Overflow, StopsNamingTheAverage)
{
    const OverflowCase& c = GetParam();
    CalcFixture f;
    f.record.ApplyMethodPreset(JudgmentMethod::FromIndex(3)); // one blank well
    f.Set(ExperimentRecord::BlankRepeats, "2");
    f.Set(ExperimentRecord::Reference1, "P>=0");
    f.Set(ExperimentRecord::Reference2, "N>=0");
    f.Samples(1, "2");
    f.Plate({{"A1", "B", "0.05"},
             {"B1", "B", "0.05"},
             {"C1", "P", "0.9"},
             {"D1", "P", "0.7"},
             {"E1", "N", "0.04"},
             {"F1", "N", "0.08"},
             {"G1", "S1", "0.5"},
             {"H1", "S1", "0.5"}});
    for (const char* name : {c.well, c.other}) {
        const auto [row, col] = CalcFixture::Position(QString::fromUtf8(name));
        f.record.SetAbsorbance(row, col, QStringLiteral("1e308"));
    }
    const CalculationResult result = CalculateResults(f.record, f.services);
    EXPECT_EQ(result.outcome, Outcome::OutOfRange);
    // An out-of-range stop comes before the report, and the earlier row stays shown.
    EXPECT_FALSE(result.ReachedReport());
    EXPECT_EQ(f.services.messages, QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(Ids(ResultShownAfter(EarlierResult(), result)), QStringList{"old"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Overflow,
    ::testing::Values(
        OverflowCase{"Blank", "A1", "B1", "The average OD of the blank wells is too large to calculate!"},
        OverflowCase{"Positive", "C1", "D1", "The average OD of the positive control is too large to calculate!"},
        OverflowCase{"Negative", "E1", "F1", "The average OD of the negative control is too large to calculate!"},
        OverflowCase{"Sample", "G1", "H1", "The average OD of sample S1 is too large to calculate!"}),
    [](const auto& info) { return std::string(info.param.name); });

// S3 gets zero replicates, so its wells column is empty and its average OD is 0.0000. That still
// yields a value, (0 − 0.1) / 1.1 ≈ −0.09, a "-" judgment and its remark.
TEST(Calculation, SampleWithoutWellsAveragesZero)
{
    CalcFixture f;
    SpPlate(f);
    f.Samples(3, "2");
    f.record.SetSampleReplicates(2, 0);
    f.record.SetSampleCell(2, ExperimentRecord::RemarkColumn, QStringLiteral("no serum"));
    const CalculationResult r = CalculateResults(f.record, f.services);
    ASSERT_TRUE(r.IsCompleted()) << f.services.messages.join('|').toStdString();
    EXPECT_EQ(Row(r, 4), (QStringList{"S3", "", "0.0000", "-0.09", "-", "no serum"}));
}

} // namespace
