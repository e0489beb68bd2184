// Standard curves against fixtures from an independent implementation: SciPy's curve_fit and NumPy (the script
// curve_fixtures.py beside this file made every figure below; curve_fixtures_check.R repeats some with R's nls).
// Parameters and back-calculated concentrations agree to four significant digits, R^2 to six decimals.
#include "calc/StandardCurveFit.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <vector>

namespace {

// inc4
const QVector<StandardWell> k_inc4 = {
    {0, 0.0619}, {0, 0.0586}, {0.5, 0.1362}, {0.5, 0.1296}, {1, 0.2356},  {1, 0.2294},  {2.5, 0.5511}, {2.5, 0.5286},
    {5, 0.9845}, {5, 0.9522}, {10, 1.6080},  {10, 1.5561},  {25, 2.3606}, {25, 2.2351}, {50, 2.6254},  {50, 2.5161}};
// dec4
const QVector<StandardWell> k_dec4 = {{0, 1.7815},    {0, 1.8851},    {0.05, 1.7176}, {0.05, 1.7782},
                                      {0.15, 1.4999}, {0.15, 1.5289}, {0.45, 1.0823}, {0.45, 1.1392},
                                      {1.35, 0.6305}, {1.35, 0.6598}, {4.05, 0.3188}, {4.05, 0.3282}};
// inc5
const QVector<StandardWell> k_inc5 = {{0.78, 0.0902},  {0.78, 0.0933},  {1.56, 0.1110}, {1.56, 0.1131},
                                      {3.125, 0.1712}, {3.125, 0.1802}, {6.25, 0.3442}, {6.25, 0.3602},
                                      {12.5, 0.7189},  {12.5, 0.7402},  {25, 1.3036},   {25, 1.3899},
                                      {50, 1.9381},    {50, 2.0095},    {100, 2.3639},  {100, 2.5014}};
// dec5
const QVector<StandardWell> k_dec5 = {{0, 2.1670},   {0, 2.2088},   {0.1, 1.8575},  {0.1, 1.9551}, {0.3, 1.5351},
                                      {0.3, 1.6065}, {0.9, 0.9794}, {0.9, 1.0084},  {2.7, 0.4773}, {2.7, 0.5089},
                                      {8.1, 0.2376}, {8.1, 0.2463}, {24.3, 0.1633}, {24.3, 0.1728}};
// lin
const QVector<StandardWell> k_lin = {{0, 0.0405},  {0, 0.0385},  {5, 0.1478},  {5, 0.1438},
                                     {10, 0.2567}, {10, 0.2462}, {20, 0.4618}, {20, 0.4467},
                                     {40, 0.8994}, {40, 0.8703}, {80, 1.7802}, {80, 1.6856}};
// lindec
const QVector<StandardWell> k_lindec = {{0, 1.5536}, {0, 1.6352}, {2, 1.4242}, {2, 1.4904},  {4, 1.2544},
                                        {4, 1.2915}, {8, 0.9283}, {8, 0.9898}, {16, 0.3123}, {16, 0.3238}};
// semi
const QVector<StandardWell> k_semi = {{0, 0.0306},   {0, 0.0298},   {1, 0.1232},   {1, 0.1182},  {3, 0.3839},
                                      {3, 0.3713},   {10, 0.6847},  {10, 0.6626},  {30, 0.9651}, {30, 0.9138},
                                      {100, 1.2310}, {100, 1.1797}, {300, 1.5284}, {300, 1.4468}};
// semidec
const QVector<StandardWell> k_semidec = {{0.5, 2.0875}, {0.5, 2.1846}, {2, 1.6555},  {2, 1.7045},   {8, 1.2260},
                                         {8, 1.3071},   {32, 0.8261},  {32, 0.8566}, {128, 0.4092}, {128, 0.4330}};
// loglog
const QVector<StandardWell> k_loglog = {{0, 0.0103},  {0, 0.0098},  {2, 0.0876},  {2, 0.0847},  {4, 0.1553},
                                        {4, 0.1503},  {8, 0.2738},  {8, 0.2592},  {16, 0.4647}, {16, 0.4454},
                                        {32, 0.8268}, {32, 0.7827}, {64, 1.4129}, {64, 1.3445}};
// loglogdec
const QVector<StandardWell> k_loglogdec = {{1, 1.5532}, {1, 1.5992},  {3, 0.9348},  {3, 0.9967},  {9, 0.5755},
                                           {9, 0.5967}, {27, 0.3463}, {27, 0.3665}, {81, 0.2176}, {81, 0.2253}};

// One fit against fixture figures: the wells, the model and weighting by their keys, and the
// expected parameters, R² and back-calculated concentration of each level.
struct FitCase
{
    const char* name;
    // A pointer, so several cases can fit the same well table under different models and
    // weightings.
    const QVector<StandardWell>* wells;
    // Parsed by CurveModelFromKey and CurveWeightingFromKey, whose results the test dereferences
    // unchecked, so only keys those functions accept belong here.
    const char* model;
    const char* weighting;
    std::vector<double> parameters; // a, b, c, d, g (logistic) or k0, k1 (line models); none for point-to-point
    // Checked to ±2e-6.
    double rSquared;
    // An empty entry means the fit must give that level no back-calculated value. For example,
    // inc4's zero standard under unweighted 4PL gets none, while the 1/y2 fit of the same wells
    // gives 0.003932.
    std::vector<std::optional<double>> backCalculated; // per level, lowest concentration first
};

// The weighted residual sum of squares at the optimum of each logistic case, from R's nls (curve_residuals_check.R).
const std::pair<const char*, double> kResidualSums[] = {
    {"inc4 4PL none", 0.0175099854340738},  {"inc4 4PL 1/y2", 0.00855488547823305},
    {"dec4 4PL none", 0.0109818791152346},  {"dec4 4PL 1/y", 0.00738434136632504},
    {"inc5 5PL none", 0.0161983563430339},  {"inc5 5PL 1/y", 0.00907170434116969},
    {"dec5 5PL none", 0.00977859035104192}, {"dec5 5PL 1/y2", 0.00751577133454053},
};

// The p2p cases carry no parameters and expect each level to read back its nominal concentration,
// e.g. 0.5, 1, 2.5 for inc4.
const FitCase kCases[] = {
    {"inc4 4PL none",
     &k_inc4,
     "4PL",
     "none",
     {0.06737, 1.301, 8.614, 2.835, 1},
     0.998734,
     {std::nullopt, 0.4942, 1.035, 2.557, 4.921, 9.963, 25.71, 48.42}},
    {"inc4 4PL 1/y2",
     &k_inc4,
     "4PL",
     "1/y2",
     {0.06008, 1.258, 8.85, 2.872, 1},
     0.998679,
     {0.003932, 0.4948, 1.011, 2.517, 4.914, 10.09, 26.09, 47.74}},
    {"dec4 4PL none",
     &k_dec4,
     "4PL",
     "none",
     {1.843, 1.065, 0.5984, 0.1298, 1},
     0.997093,
     {0.004575, 0.04174, 0.155, 0.4546, 1.321, 4.138}},
    {"dec4 4PL 1/y",
     &k_dec4,
     "4PL",
     "1/y",
     {1.844, 1.046, 0.6111, 0.1146, 1},
     0.997073,
     {0.004647, 0.04066, 0.1533, 0.4558, 1.331, 4.072}},
    {"inc5 5PL none",
     &k_inc5,
     "5PL",
     "none",
     {0.07989, 1.592, 18.4, 3.028, 0.5796},
     0.998613,
     {0.813, 1.531, 3.097, 6.308, 12.44, 25.06, 49.92, 100.1}},
    {"inc5 5PL 1/y",
     &k_inc5,
     "5PL",
     "1/y",
     {0.07984, 1.593, 18.31, 3.03, 0.5754},
     0.998612,
     {0.8166, 1.534, 3.1, 6.311, 12.44, 25.08, 50.02, 100.4}},
    {"dec5 5PL none",
     &k_dec5,
     "5PL",
     "none",
     {2.186, 0.9235, 1.447, 0.1504, 1.751},
     0.998790,
     {std::nullopt, 0.104, 0.2919, 0.913, 2.678, 8.047, 25.3}},
    {"dec5 5PL 1/y2",
     &k_dec5,
     "5PL",
     "1/y2",
     {2.185, 0.9315, 1.33, 0.1468, 1.653},
     0.998785,
     {std::nullopt, 0.1038, 0.2902, 0.9081, 2.683, 8.107, 24.04}},
    {"lin linear none",
     &k_lin,
     "linear",
     "none",
     {0.03787, 0.02117},
     0.998718,
     {0.07713, 5.098, 10.09, 19.67, 40.01, 80.06}},
    {"lin linear 1/y",
     &k_lin,
     "linear",
     "1/y",
     {0.03939, 0.0211},
     0.998707,
     {0.005421, 5.043, 10.05, 19.66, 40.07, 80.26}},
    {"lindec linear none", &k_lindec, "linear", "none", {1.602, -0.08027}, 0.995696, {0.09417, 1.802, 4.099, 8.01, 16}},
    {"lindec linear 1/y2", &k_lindec, "linear", "1/y2", {1.6, -0.08011}, 0.995682, {0.0642, 1.776, 4.077, 7.995, 16}},
    {"semi semilog none",
     &k_semi,
     "semilog",
     "none",
     {0.1198, 0.5497},
     0.997359,
     {0.687, 1.004, 2.944, 10.17, 30.97, 94.32, 307.6}},
    {"semi semilog 1/y",
     &k_semi,
     "semilog",
     "1/y",
     {0.1201, 0.5492},
     0.997356,
     {0.6861, 1.003, 2.944, 10.19, 31.05, 94.69, 309.2}},
    {"semidec semilog 1/y2",
     &k_semidec,
     "semilog",
     "1/y2",
     {1.902, -0.7033},
     0.996940,
     {0.4643, 2.067, 8, 32.19, 127.4}},
    {"loglog loglog none",
     &k_loglog,
     "loglog",
     "none",
     {-1.3, 0.7989},
     0.998371,
     {0.134, 1.973, 4.042, 8.109, 15.84, 32.34, 63.44}},
    {"loglog loglog 1/y",
     &k_loglog,
     "loglog",
     "1/y",
     {-1.304, 0.8033},
     0.998037,
     {0.137, 1.987, 4.055, 8.104, 15.77, 32.08, 62.7}},
    {"loglogdec loglog none",
     &k_loglogdec,
     "loglog",
     "none",
     {0.1969, -0.448},
     0.998529,
     {0.9965, 2.974, 9.067, 27.52, 79.61}},
    {"inc4 p2p none", &k_inc4, "p2p", "none", {}, 0.998620, {std::nullopt, 0.5, 1, 2.5, 5, 10, 25, 50}},
    {"dec4 p2p none", &k_dec4, "p2p", "none", {}, 0.998445, {std::nullopt, 0.05, 0.15, 0.45, 1.35, 4.05}},
};

// The wells grouped into levels STD1, STD2, ... in increasing concentration.
QVector<StandardLevel> Levels(const QVector<StandardWell>& wells)
{
    // A new level starts whenever a well's concentration differs from the previous well's, so the
    // wells of one level must be adjacent. k_inc4's sixteen wells in pairs give STD1 to STD8, two
    // wells each.
    QVector<StandardLevel> levels;
    for (const StandardWell& well : wells) {
        if (levels.isEmpty() || levels.last().concentration != well.concentration)
            levels.append({QStringLiteral("STD%1").arg(levels.size() + 1), well.concentration, {}, {}});
        // The well is named before its response is appended, so the index counts the wells already
        // in the level: W0, then W1.
        levels.last().wellNames.append(QStringLiteral("W%1").arg(levels.last().responses.size()));
        levels.last().responses.append(well.response);
    }
    return levels;
}

// Whether actual rounds to the four significant digits of expected.
::testing::AssertionResult SameToFourDigits(double actual, double expected)
{
    // unit is one step in the fourth significant digit. For 8.614, floor(log10 8.614) = 0 and unit
    // = 10^-3, so actual must lie within 0.0005 of 8.614.
    const double unit = std::pow(10.0, std::floor(std::log10(std::abs(expected))) - 3);
    // The 1.001 slack lets a value exactly half a step off still pass when binary rounding pushes
    // it a hair beyond.
    if (std::abs(actual - expected) <= 0.5 * unit * 1.001)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not " << expected << " to four significant digits";
}

// Flattens the curve's parameters into FitCase::parameters' order: five for a logistic, none for
// point-to-point, otherwise the line's two.
std::vector<double> ParametersOf(const FittedCurve& curve)
{
    if (curve.IsLogistic())
        return {curve.A(), curve.B(), curve.C(), curve.D(), curve.G()};
    if (curve.Model() == CurveModel::PointToPoint)
        return {};
    return {curve.K0(), curve.K1()};
}

// Lets gtest print a case by its name.
void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

class FixtureFit : public ::testing::TestWithParam<FitCase>
{
};

// Fits the grouped wells, then compares parameters to four significant digits, R², and each
// level's back-calculated concentration and recovery.
TEST_P(FixtureFit, MatchesTheIndependentFit)
{
    const FitCase& c = GetParam();
    // The model and weighting keys are dereferenced straight away; Levels groups the wells before
    // the fit.
    const StandardCurveFit fit = FitStandardCurve(Levels(*c.wells), *CurveModelFromKey(QLatin1String(c.model)),
                                                  *CurveWeightingFromKey(QLatin1String(c.weighting)));
    // On failure the problem is printed as its number.
    ASSERT_TRUE(fit.Ok()) << static_cast<int>(fit.problem);
    const StandardCurve& curve = *fit.curve;

    const std::vector<double> parameters = ParametersOf(curve.curve);
    // The size check keeps the loop within both vectors and catches a fit that returns the wrong
    // family of parameters.
    ASSERT_EQ(parameters.size(), c.parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i)
        EXPECT_TRUE(SameToFourDigits(parameters[i], c.parameters[i])) << "parameter " << i;
    EXPECT_NEAR(curve.rSquared, c.rSquared, 2e-6);

    // There is one expected entry per level, so the curve must report a result for each level it
    // was given.
    ASSERT_EQ(static_cast<size_t>(curve.standards.size()), c.backCalculated.size());
    for (size_t i = 0; i < c.backCalculated.size(); ++i) {
        const StandardLevelResult& level = curve.standards[static_cast<int>(i)];
        // Presence must match before a value is compared; a level expected to have none skips the
        // rest.
        ASSERT_EQ(level.backCalculated.has_value(), c.backCalculated[i].has_value()) << level.id.toStdString();
        if (!c.backCalculated[i])
            continue;
        EXPECT_TRUE(SameToFourDigits(*level.backCalculated, *c.backCalculated[i])) << level.id.toStdString();
        // Recovery is back-calculated over nominal concentration times 100, e.g. inc4 STD2
        // unweighted: 0.4942 / 0.5 × 100 ≈ 98.84. A zero standard gets none, since that would
        // divide by zero.
        if (level.concentration > 0) {
            ASSERT_TRUE(level.recoveryPercent.has_value());
            EXPECT_NEAR(*level.recoveryPercent, *level.backCalculated / level.concentration * 100, 1e-9);
        } else {
            EXPECT_FALSE(level.recoveryPercent.has_value());
        }
    }
}

// The fit stops at the optimum itself, not merely near it: its weighted residual sum equals R's to 1e-8.
TEST(FixtureFit, LogisticFitsReachTheOptimumsResidualSum)
{
    // Each residual sum names its case; the fit is redone for it and the residuals are summed over
    // the single wells, not level means.
    for (const auto& [name, expected] : kResidualSums) {
        // The name is re-bound through an init-capture because a structured binding cannot be
        // captured directly before C++20.
        const auto found = std::find_if(std::begin(kCases), std::end(kCases),
                                        [name = name](const FitCase& c) { return std::string(c.name) == name; });
        // A name in kResidualSums with no case in kCases fails here instead of being skipped.
        ASSERT_NE(found, std::end(kCases)) << name;
        const CurveWeighting weighting = *CurveWeightingFromKey(QLatin1String(found->weighting));
        const StandardCurveFit fit =
            FitStandardCurve(Levels(*found->wells), *CurveModelFromKey(QLatin1String(found->model)), weighting);
        ASSERT_TRUE(fit.Ok()) << name;
        double sum = 0;
        for (const StandardWell& well : *found->wells) {
            // Weights follow the keys: none gives 1, 1/y gives one over the well's own measured
            // response, and 1/y2 gives one over its square.
            const double w = weighting == CurveWeighting::None              ? 1
                             : weighting == CurveWeighting::InverseResponse ? 1 / well.response
                                                                            : 1 / (well.response * well.response);
            // The residual of one well against the fitted curve at its nominal concentration.
            const double e = well.response - fit.curve->curve.Response(well.concentration);
            sum += w * e * e;
        }
        // Compared as a ratio, so the allowance is relative: inc4 unweighted, at
        // 0.0175099854340738, allows about 1.75e-10.
        EXPECT_NEAR(sum / expected, 1, 1e-8) << name;
    }
}

// gtest test names take only letters, digits and underscores, so "inc4 4PL 1/y2" becomes
// "inc4_4PL_1pery2".
INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureFit, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             name.replace(QLatin1Char('/'), QLatin1String("per"));
                             name.replace(QLatin1Char(' '), QLatin1Char('_'));
                             return name.toStdString();
                         });

} // namespace
