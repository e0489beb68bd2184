// The standard curve's stops, the wells a model leaves out, and reading samples off a curve: concentrations,
// dilutions and the range flags on rising and falling curves.
#include "calc/BoundCriterion.h"
#include "calc/StandardCurveFit.h"
#include "calc/StandardCurveJson.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <ostream>

namespace {

using Problem = CurveFitResult::Problem;

// Builds levels STD1, STD2, … from concentrations and responses taken at the same index, so
// responses needs at least as many entries as concentrations.
QVector<StandardLevel> Levels(const QVector<double>& concentrations, const QVector<QVector<double>>& responses)
{
    QVector<StandardLevel> levels;
    for (int i = 0; i < concentrations.size(); ++i) {
        StandardLevel level{QStringLiteral("STD%1").arg(i + 1), concentrations[i], {}, responses[i]};
        // Wells are named by replicate letter, then level number. The second well of the third
        // level is B3, the name NegativeResponseWeighted expects for its -0.2.
        for (int w = 0; w < responses[i].size(); ++w)
            level.wellNames << QStringLiteral("%1%2").arg(QChar(u'A' + w)).arg(i + 1);
        levels << level;
    }
    return levels;
}

// A set of standards that must stop the fit, with the problem the fit must report.
struct StopCase
{
    const char* name;
    CurveModel model;
    CurveWeighting weighting;
    QVector<double> concentrations;
    QVector<QVector<double>> responses;
    Problem problem;
    // Nonzero only for TooFewLevels, where it is the count the model needs: 4 for 4PL, 5 for 5PL,
    // 2 for a line.
    int neededLevels;
    // Empty unless a single well causes the stop.
    const char* wellName;
};

const StopCase kStops[] = {
    {"ThreeLevelsFor4PL",
     CurveModel::FourParameter,
     CurveWeighting::None,
     {1, 2, 3},
     {{0.1}, {0.5}, {0.9}},
     Problem::TooFewLevels,
     4,
     ""},
    {"FourLevelsFor5PL",
     CurveModel::FiveParameter,
     CurveWeighting::None,
     {1, 2, 3, 4},
     {{0.1}, {0.5}, {0.9}, {1.1}},
     Problem::TooFewLevels,
     5,
     ""},
    {"OneLevelForALine", CurveModel::Linear, CurveWeighting::None, {5}, {{0.1, 0.2}}, Problem::TooFewLevels, 2, ""},
    // The zero standard cannot stand on a log axis: one level is left for the semi-log line.
    {"ZeroLevelLeavesOneOnALogAxis",
     CurveModel::SemiLog,
     CurveWeighting::None,
     {0, 5},
     {{0.1}, {0.8}},
     Problem::TooFewLevels,
     2,
     ""},
    {"EqualResponses",
     CurveModel::FourParameter,
     CurveWeighting::None,
     {1, 2, 3, 4},
     {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}},
     Problem::FlatCurve,
     0,
     ""},
    {"EqualLevelMeansOnALine",
     CurveModel::Linear,
     CurveWeighting::None,
     {1, 2, 3},
     {{0.4, 0.6}, {0.6, 0.4}, {0.5, 0.5}},
     Problem::FlatCurve,
     0,
     ""},
    {"EqualLevelMeansPointToPoint",
     CurveModel::PointToPoint,
     CurveWeighting::None,
     {1, 2, 3},
     {{0.4, 0.6}, {0.6, 0.4}, {0.5, 0.5}},
     Problem::FlatCurve,
     0,
     ""},
    // A straight line has no plateau: the logistic's asymptotes run off to infinity.
    {"StraightLineFor4PL",
     CurveModel::FourParameter,
     CurveWeighting::None,
     {1, 2, 3, 4, 5, 6},
     {{0.1}, {0.2}, {0.3}, {0.4}, {0.5}, {0.6}},
     Problem::NotConverged,
     0,
     ""},
    {"ZeroResponseWeighted",
     CurveModel::FourParameter,
     CurveWeighting::InverseResponse,
     {0, 1, 2, 3},
     {{0.0, 0.1}, {0.3, 0.3}, {0.8, 0.9}, {1.5, 1.6}},
     Problem::NonPositiveResponse,
     0,
     "A1"},
    {"NegativeResponseWeighted",
     CurveModel::Linear,
     CurveWeighting::InverseSquared,
     {0, 1, 2},
     {{0.1, 0.1}, {0.3, 0.3}, {0.5, -0.2}},
     Problem::NonPositiveResponse,
     0,
     "B3"},
    // Four levels at 0.10 and four at 2.0: the curve's whole rise falls between two levels.
    {"StepShapedStandards4PL",
     CurveModel::FourParameter,
     CurveWeighting::None,
     {0, 0.5, 1, 2.5, 5, 10, 25, 50},
     {{0.1, 0.1}, {0.1, 0.1}, {0.1, 0.1}, {0.1, 0.1}, {2.0, 2.0}, {2.0, 2.0}, {2.0, 2.0}, {2.0, 2.0}},
     Problem::Degenerate,
     0,
     ""},
    {"StepShapedStandards5PL",
     CurveModel::FiveParameter,
     CurveWeighting::None,
     {0, 0.5, 1, 2.5, 5, 10, 25, 50},
     {{0.1, 0.1}, {0.1, 0.1}, {0.1, 0.1}, {0.1, 0.1}, {2.0, 2.0}, {2.0, 2.0}, {2.0, 2.0}, {2.0, 2.0}},
     Problem::Degenerate,
     0,
     ""},
    {"MeansUpAndDownPointToPoint",
     CurveModel::PointToPoint,
     CurveWeighting::None,
     {1, 2, 3, 4},
     {{0.1}, {0.5}, {0.4}, {0.9}},
     Problem::NotMonotonic,
     0,
     ""},
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class CurveStops : public ::testing::TestWithParam<StopCase>
{
};

// Every field of the stop is checked, including the empty well name and the zero level count where
// they do not apply.
TEST_P(CurveStops, NameTheirCause)
{
    const StopCase& c = GetParam();
    const StandardCurveFit fit = FitStandardCurve(Levels(c.concentrations, c.responses), c.model, c.weighting);
    EXPECT_FALSE(fit.Ok());
    EXPECT_EQ(fit.problem, c.problem);
    EXPECT_EQ(fit.neededLevels, c.neededLevels);
    EXPECT_EQ(fit.wellName, QString::fromLatin1(c.wellName));
}

INSTANTIATE_TEST_SUITE_P(Problems, CurveStops, ::testing::ValuesIn(kStops),
                         [](const auto& info) { return std::string(info.param.name); });

// Two log models fit the same levels. STD1, at concentration 0, is left out of both.
TEST(StandardCurve, LogModelsLeaveOutZeroLevelsAndNonPositiveResponses)
{
    const QVector<StandardLevel> levels =
        Levels({0, 2, 4, 8, 16}, {{0.01, -0.004}, {0.09, 0.08}, {0.15, -0.01}, {0.27, 0.26}, {0.46, 0.45}});
    const StandardCurveFit semi = FitStandardCurve(levels, CurveModel::SemiLog, CurveWeighting::None);
    ASSERT_TRUE(semi.Ok());
    EXPECT_TRUE(semi.curve->standards[0].LeftOut());
    // Semi-log keeps STD3's -0.01 well; only the concentration goes on a log axis there.
    EXPECT_EQ(semi.curve->standards[2].wellsLeftOut, 0);

    const StandardCurveFit loglog = FitStandardCurve(levels, CurveModel::LogLog, CurveWeighting::InverseResponse);
    ASSERT_TRUE(loglog.Ok());
    EXPECT_TRUE(loglog.curve->standards[0].LeftOut());
    // Log-log drops that well, since its response has no logarithm, yet keeps STD3 on its 0.15
    // well.
    EXPECT_EQ(loglog.curve->standards[2].wellsLeftOut, 1);
    EXPECT_FALSE(loglog.curve->standards[2].LeftOut());
    // With STD1 out, the lowest level left, 2, becomes the LLOQ.
    EXPECT_EQ(loglog.curve->lloq, 2);
    EXPECT_EQ(loglog.curve->uloq, 16);
}

// One sample read off a fixed curve: response and dilution go in; a concentration or a flag, with
// any extrapolated value, comes out.
struct ReadCase
{
    const char* name;
    FittedCurve curve;
    double response;
    double dilution;
    std::optional<double> concentration; // within the range only
    ConcentrationFlag flag;
    std::optional<double> extrapolated = std::nullopt; // outside the range, where the curve reaches
};

// Standards from 0.5 to 50 (LLOQ 0.5, ULOQ 50), except the point-to-point curve's 1 to 100.
const FittedCurve kRising = FittedCurve::Logistic(CurveModel::FourParameter, 0.05, 1, 10, 2.05, 1);
// kFalling mirrors kRising: 0.05 + 2 / (1 + x / 10) falls from 2.05 at zero dose to 1.05 at x =
// 10, then toward 0.05.
const FittedCurve kFalling = FittedCurve::Logistic(CurveModel::FourParameter, 2.05, 1, 10, 0.05, 1);
// With g = 2 the response is 2.05 - 2 / (1 + x / 10)^2, which at x = 10 is 2.05 - 0.5 = 1.55, the
// FivePL case.
const FittedCurve kRising5 = FittedCurve::Logistic(CurveModel::FiveParameter, 0.05, 1, 10, 2.05, 2);
// 0.1 + 0.02x gives 0.3 at x = 10; any response under 0.1 would need a negative concentration.
const FittedCurve kLine = FittedCurve::Line(CurveModel::Linear, 0.1, 0.02);
// 1.1 - 0.02x gives 0.9 at x = 10, while 1.2 would need x = -5.
const FittedCurve kFallingLine = FittedCurve::Line(CurveModel::Linear, 1.1, -0.02);
// 0.2 + 0.5 log10 x gives 0.7 at x = 10.
const FittedCurve kSemiLog = FittedCurve::Line(CurveModel::SemiLog, 0.2, 0.5);
// log10 y = -1 + 0.8 log10 x, so x = 10 gives y = 10^-0.2; a response of 0 or below has no
// logarithm.
const FittedCurve kLogLog = FittedCurve::Line(CurveModel::LogLog, -1, 0.8);
// Nodes are joined linearly in log10 concentration: 0.6, halfway from 0.2 to 1.0, reads back
// sqrt(10), halfway from 1 to 10 on that axis.
const FittedCurve kNodes = FittedCurve::Nodes({{1, 0.2}, {10, 1.0}, {100, 1.8}});

// For kRising the response is 2.05 - 2 / (1 + x / 10). A response of 2.0 gives 1 + x / 10 = 40, so
// x = 390, past the ULOQ of 50. At dilution 0.1 that is 39, yet the flag stays AboveUloq because
// the range is judged on 390. Responses at or past an asymptote get a flag but no extrapolated
// value.
const ReadCase kReads[] = {
    {"RisingWithin", kRising, 1.05, 1, 10, ConcentrationFlag::None},
    {"DilutionMultiplies", kRising, 1.05, 4, 40, ConcentrationFlag::None},
    {"RangeIsJudgedBeforeTheDilution", kRising, 2.0, 0.1, std::nullopt, ConcentrationFlag::AboveUloq, 39},
    {"RisingBelowTheLowestStandard", kRising, 0.06, 1, std::nullopt, ConcentrationFlag::BelowLloq,
     10 * (2.0 / 1.99 - 1)},
    {"RisingAtTheLowerAsymptote", kRising, 0.05, 1, std::nullopt, ConcentrationFlag::BelowLloq},
    {"RisingUnderTheLowerAsymptote", kRising, 0.01, 3, std::nullopt, ConcentrationFlag::BelowLloq},
    {"RisingAboveTheHighestStandard", kRising, 2.0, 1, std::nullopt, ConcentrationFlag::AboveUloq, 390},
    {"RisingAtTheUpperAsymptote", kRising, 2.05, 1, std::nullopt, ConcentrationFlag::AboveUloq},
    {"FallingWithin", kFalling, 1.05, 2, 20, ConcentrationFlag::None},
    {"FallingOverTheZeroDoseResponse", kFalling, 2.1, 1, std::nullopt, ConcentrationFlag::BelowLloq},
    {"FallingUnderTheLowerAsymptote", kFalling, 0.01, 1, std::nullopt, ConcentrationFlag::AboveUloq},
    {"FallingAboveTheHighestStandard", kFalling, 0.06, 1, std::nullopt, ConcentrationFlag::AboveUloq,
     10 * (2.0 / 0.01 - 1)},
    {"FivePL", kRising5, 1.55, 1, 10, ConcentrationFlag::None},
    {"LineWithin", kLine, 0.3, 1, 10, ConcentrationFlag::None},
    {"LineBelowZeroConcentration", kLine, 0.05, 1, std::nullopt, ConcentrationFlag::BelowLloq},
    {"FallingLineAboveZeroDose", kFallingLine, 1.2, 1, std::nullopt, ConcentrationFlag::BelowLloq},
    {"FallingLineWithin", kFallingLine, 0.9, 1, 10, ConcentrationFlag::None},
    {"SemiLog", kSemiLog, 0.7, 1, 10, ConcentrationFlag::None},
    {"LogLog", kLogLog, std::pow(10.0, -0.2), 1, 10, ConcentrationFlag::None},
    {"LogLogNonPositive", kLogLog, -0.01, 1, std::nullopt, ConcentrationFlag::BelowLloq},
    {"NodesWithin", kNodes, 0.6, 1, std::sqrt(10.0), ConcentrationFlag::None},
    {"NodesOnANode", kNodes, 1.0, 1, 10, ConcentrationFlag::None},
    {"NodesBelowTheFirst", kNodes, 0.1, 1, std::nullopt, ConcentrationFlag::BelowLloq},
    {"NodesAboveTheLast", kNodes, 1.9, 1, std::nullopt, ConcentrationFlag::AboveUloq},
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class SampleReading : public ::testing::TestWithParam<ReadCase>
{
};

// lloq and uloq are set here, not taken from a fit: 1 and 100 for the nodes (their outer nodes),
// 0.5 and 50 otherwise.
TEST_P(SampleReading, GivesConcentrationAndFlag)
{
    const ReadCase& c = GetParam();
    StandardCurve curve;
    curve.curve = c.curve;
    const bool nodes = c.curve.Model() == CurveModel::PointToPoint;
    curve.lloq = nodes ? 1 : 0.5;
    curve.uloq = nodes ? 100 : 50;
    const SampleConcentration read = curve.Read(c.response, c.dilution);
    EXPECT_EQ(read.flag, c.flag);
    ASSERT_EQ(read.value.has_value(), c.concentration.has_value());
    if (c.concentration) {
        // The tolerance is relative above 1 and an absolute 1e-9 below it.
        EXPECT_NEAR(*read.value, *c.concentration, 1e-9 * std::max(1.0, *c.concentration));
    }
    ASSERT_EQ(read.extrapolated.has_value(), c.extrapolated.has_value());
    if (c.extrapolated) {
        EXPECT_NEAR(*read.extrapolated, *c.extrapolated, 1e-9 * std::max(1.0, *c.extrapolated));
    }
    // Outside the range the bound is the limit the value lies beyond, times the dilution.
    if (c.flag == ConcentrationFlag::None)
        EXPECT_FALSE(read.bound);
    else
        EXPECT_EQ(read.bound, (c.flag == ConcentrationFlag::BelowLloq ? curve.lloq : curve.uloq) * c.dilution);
}

// Test names come from the case names.
INSTANTIATE_TEST_SUITE_P(Curves, SampleReading, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

// Five-parameter curves whose (x/c)^b or 1/g overflow a double, as degenerate fits return them. The responses were
// computed with 50-digit decimal arithmetic (Python's decimal module), independently of the program's log-space
// evaluation.
TEST(StandardCurve, ExtremeFivePLCurvesEvaluateAndInvertWithoutOverflow)
{
    // For b = 204.9 and x = 1000, (x / c)^b is 100^204.9, about 10^410, past a double's limit near
    // 1.8e308. Response must still come back finite and match to 1e-14.
    const struct
    {
        double b, c, g, x, response;
    } cases[] = {
        {204.9, 10, 0.0009, 10.5, 0.067914158711776154},
        {204.9, 10, 0.0009, 1000, 1.1945197342652167},
        {204.9, 10, 0.0009, 1e6, 1.8106794481214386},
        {1.5, 6.7e18, 1.5e9, 1e6, 0.050000000172985247},
    };
    for (const auto& c : cases) {
        const FittedCurve curve = FittedCurve::Logistic(CurveModel::FiveParameter, 0.05, c.b, c.c, 2.05, c.g);
        EXPECT_NEAR(curve.Response(c.x), c.response, 1e-14) << c.b << " " << c.g << " at " << c.x;
        // Inverting the response must land within a relative 1e-6 of the x that gave it.
        const FittedCurve::Reading back = curve.ConcentrationAt(c.response);
        ASSERT_TRUE(back.concentration) << c.b << " " << c.g << " at " << c.x;
        EXPECT_NEAR(*back.concentration / c.x, 1, 1e-6) << c.b << " " << c.g << " at " << c.x;
    }
}

// The zero standard's mean plus three SD read off the curve; its figures from R (curve_lod_check.R). The levels'
// replicate CVs come with it, and a top level that falls back below the one before it is flagged as a hook effect.
TEST(StandardCurve, LimitOfDetectionReplicateCvsAndHookEffect)
{
    const QVector<double> concentrations = {0, 0.5, 1, 2.5, 5, 10, 25, 50};
    QVector<QVector<double>> responses = {{0.0520, 0.0685}, {0.1362, 0.1296}, {0.2356, 0.2294}, {0.5511, 0.5286},
                                          {0.9845, 0.9522}, {1.6080, 1.5561}, {2.3606, 2.2351}, {2.6254, 2.5161}};
    const StandardCurveFit fit =
        FitStandardCurve(Levels(concentrations, responses), CurveModel::FourParameter, CurveWeighting::None);
    ASSERT_TRUE(fit.Ok());
    ASSERT_TRUE(fit.curve->lod);
    // The LOD is checked to a relative 1e-5.
    EXPECT_NEAR(*fit.curve->lod, 0.253553016791, 0.253553016791 * 1e-5);
    // The zero standard's wells, 0.0520 and 0.0685, have mean 0.06025 and sample SD |0.0685 -
    // 0.0520| / sqrt(2) ≈ 0.011667, so CV ≈ 19.36%.
    EXPECT_NEAR(*fit.curve->standards[0].cvPercent, 0.01166726188957804 / 0.06025 * 100, 1e-9);
    EXPECT_FALSE(fit.curve->hookEffect);

    // The top level's new mean, 2.17515, falls below STD7's 2.29785, which is what marks the hook
    // effect.
    responses[7] = {2.2001, 2.1502};
    const StandardCurveFit hooked =
        FitStandardCurve(Levels(concentrations, responses), CurveModel::FourParameter, CurveWeighting::None);
    ASSERT_TRUE(hooked.Ok());
    EXPECT_TRUE(hooked.curve->hookEffect);
}

// holds is empty where the bound cannot decide the criterion.
struct BoundCase
{
    const char* criterion;
    ConcentrationFlag side;
    double bound;
    std::optional<bool> holds;
};

TEST(StandardCurve, ABoundDecidesOnlyPlainComparisonsItLiesBeyond)
{
    // BelowLloq puts the value under the bound and AboveUloq puts it over. Under 20, C>=50 is
    // false and C<50 is true, but C>=5 could go either way. A compound criterion, a variable other
    // than C, or a None flag gives no answer, even where "C>2 and C<4" under 1 is plainly false.
    const BoundCase cases[] = {
        {"C>=50", ConcentrationFlag::BelowLloq, 20, false},
        {"C < 50", ConcentrationFlag::BelowLloq, 20, true},
        {"C>5", ConcentrationFlag::BelowLloq, 5, false},
        {"C<=5", ConcentrationFlag::BelowLloq, 5, true},
        {"C>=5", ConcentrationFlag::BelowLloq, 20, std::nullopt},
        {"C>=5", ConcentrationFlag::AboveUloq, 400, true},
        {"C<5", ConcentrationFlag::AboveUloq, 5, false},
        {"C<500", ConcentrationFlag::AboveUloq, 400, std::nullopt},
        {"C>2 and C<4", ConcentrationFlag::BelowLloq, 1, std::nullopt},
        {"X>=5", ConcentrationFlag::AboveUloq, 400, std::nullopt},
        {"C>=5", ConcentrationFlag::None, 400, std::nullopt},
    };
    for (const BoundCase& c : cases) {
        // The second argument names the variable the criterion must compare; "X>=5" does not use
        // it and stays undecided.
        EXPECT_EQ(CriterionBeyondBound(QString::fromUtf8(c.criterion), QStringLiteral("C"), c.side, c.bound), c.holds)
            << c.criterion << " beyond " << c.bound;
    }
}

TEST(StandardCurve, FlagTexts)
{
    // Each out-of-range flag has its own text, and None has none.
    EXPECT_EQ(ConcentrationFlagText(ConcentrationFlag::BelowLloq), QStringLiteral("<LLOQ"));
    EXPECT_EQ(ConcentrationFlagText(ConcentrationFlag::AboveUloq), QStringLiteral(">ULOQ"));
    EXPECT_TRUE(ConcentrationFlagText(ConcentrationFlag::None).isEmpty());
}

TEST(CurveModelKeys, RoundTripAndRefuseOthers)
{
    // Each model key maps to a model and back to the same spelling.
    for (const char* key : {"4PL", "5PL", "linear", "semilog", "loglog", "p2p"})
        EXPECT_EQ(CurveModelKey(*CurveModelFromKey(QLatin1String(key))), QLatin1String(key));
    // Parsing ignores surrounding spaces and letter case, yet refuses extra characters and the
    // empty string.
    EXPECT_EQ(CurveModelFromKey(QStringLiteral(" 4pl ")), CurveModel::FourParameter);
    EXPECT_FALSE(CurveModelFromKey(QStringLiteral("4PLX")));
    EXPECT_FALSE(CurveModelFromKey(QString()));
    // The weighting keys round-trip too, and an unknown one such as "1/x" is refused.
    for (const char* key : {"none", "1/y", "1/y2"})
        EXPECT_EQ(CurveWeightingKey(*CurveWeightingFromKey(QLatin1String(key))), QLatin1String(key));
    EXPECT_FALSE(CurveWeightingFromKey(QStringLiteral("1/x")));
}

TEST(StandardCurve, JsonGivesModelParametersAndStandards)
{
    const QVector<StandardLevel> levels =
        Levels({0, 1, 2, 4, 8}, {{0.05, 0.05}, {0.25, 0.27}, {0.5, 0.52}, {0.9, 0.95}, {1.3, 1.35}});
    const StandardCurveFit four =
        FitStandardCurve(levels, CurveModel::FourParameter, CurveWeighting::None, QStringLiteral("ng/mL"));
    ASSERT_TRUE(four.Ok());
    const QJsonObject json = StandardCurveJson(*four.curve);
    EXPECT_EQ(json.value("model").toString(), QStringLiteral("4PL"));
    EXPECT_EQ(json.value("weighting").toString(), QStringLiteral("none"));
    EXPECT_EQ(json.value("unit").toString(), QStringLiteral("ng/mL"));
    const QJsonObject parameters = json.value("parameters").toObject();
    // QJsonObject returns its keys in sorted order, so these lists are alphabetical, not in
    // written order.
    EXPECT_EQ(parameters.keys(), (QStringList{"a", "b", "c", "d", "g"}));
    EXPECT_DOUBLE_EQ(parameters.value("c").toDouble(), four.curve->curve.C());
    // A 4PL curve reports g as exactly 1.
    EXPECT_EQ(parameters.value("g").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(json.value("r2").toDouble(), four.curve->rSquared);
    // The zero standard does not set the LLOQ: 1 is the lowest nonzero level, and 8 the highest.
    EXPECT_EQ(json.value("lloq").toDouble(), 1.0);
    EXPECT_EQ(json.value("uloq").toDouble(), 8.0);
    const QJsonArray standards = json.value("standards").toArray();
    ASSERT_EQ(standards.size(), 5);
    const QJsonObject first = standards.at(0).toObject();
    EXPECT_EQ(first.keys(),
              (QStringList{"backCalculated", "concentration", "cv", "id", "leftOut", "od", "recoveryPercent"}));
    EXPECT_EQ(first.value("id").toString(), QStringLiteral("STD1"));
    // od is the level's mean response; both STD1 wells are 0.05.
    EXPECT_DOUBLE_EQ(first.value("od").toDouble(), 0.05);
    EXPECT_TRUE(first.value("recoveryPercent").isNull()); // a zero standard has no recovery
    const QJsonObject third = standards.at(2).toObject();
    EXPECT_DOUBLE_EQ(third.value("backCalculated").toDouble(), *four.curve->standards[2].backCalculated);
    EXPECT_DOUBLE_EQ(third.value("recoveryPercent").toDouble(), *four.curve->standards[2].recoveryPercent);

    // Semi-log leaves out the zero standard, and the JSON marks it leftOut.
    const StandardCurveFit line = FitStandardCurve(levels, CurveModel::SemiLog, CurveWeighting::InverseResponse);
    const QJsonObject lineJson = StandardCurveJson(*line.curve);
    EXPECT_EQ(lineJson.value("parameters").toObject().keys(), (QStringList{"k0", "k1"}));
    EXPECT_EQ(lineJson.value("weighting").toString(), QStringLiteral("1/y"));
    EXPECT_TRUE(lineJson.value("standards").toArray().at(0).toObject().value("leftOut").toBool());

    // Point-to-point has no parameters, and the weighting asked for is not reported.
    const StandardCurveFit nodes = FitStandardCurve(levels, CurveModel::PointToPoint, CurveWeighting::InverseResponse);
    const QJsonObject nodesJson = StandardCurveJson(*nodes.curve);
    EXPECT_TRUE(nodesJson.value("parameters").isNull());
    EXPECT_EQ(nodesJson.value("weighting").toString(), QStringLiteral("none")); // no fit, no weights
}

TEST(StandardCurve, SignificantTexts)
{
    // Four significant digits with trailing zeros kept (0.5 → 0.5000). A value with five or more
    // integer digits rounds to a whole number instead (12345.6 → 12346). Zero is a plain 0, and a
    // minus sign stays.
    const std::pair<double, const char*> cases[] = {{12.345, "12.35"},   {0.5, "0.5000"},    {0.0012345, "0.001235"},
                                                    {1234.5, "1235"},    {12345.6, "12346"}, {0, "0"},
                                                    {-1.30048, "-1.300"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(SignificantText(value), QLatin1String(text)) << value;
}

} // namespace
