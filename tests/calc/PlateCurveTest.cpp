// The standard-curve method's settings as the calculation reads them, the standards' layout, the plate's fit and
// its stops, and the samples' dilutions; every stop names its cause.
#include "calc/PlateCurve.h"
#include "support/MethodIndexes.h"
#include "tests/calc/CalcFixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <variant>

namespace {

// Six levels 0 ... 10 ng/mL in duplicate on A1..D3 in plate order, a blank of 0.05 in E3.
struct PlateCurveFixture : CalcFixture
{
    // Twelve standard wells, two per level STD1 to STD6, run down columns 1 and 2 in plate order.
    // The blank "B" sits in E2 at 0.05, the same value the fit tests pass as the blank.
    // BlankRepeats 1 matches that single blank well.
    PlateCurveFixture()
    {
        record.ApplyMethodPreset(JudgmentMethod::FromIndex(kStandardCurveIndex));
        Set(ExperimentRecord::BlankRepeats, "1");
        Set(ExperimentRecord::StandardCount, "6");
        // The six concentrations pair with the levels in STD order and match StandardCount 6;
        // several cases below break this pairing on purpose.
        Set(ExperimentRecord::StandardConcentrations, "0;0.5;1;2.5;5;10");
        Set(ExperimentRecord::ConcentrationUnit, "ng/mL");
        Plate({{"A1", "STD1", "0.1119"},
               {"B1", "STD1", "0.1086"},
               {"C1", "STD2", "0.1862"},
               {"D1", "STD2", "0.1796"},
               {"E1", "STD3", "0.2856"},
               {"F1", "STD3", "0.2794"},
               {"G1", "STD4", "0.6011"},
               {"H1", "STD4", "0.5786"},
               {"A2", "STD5", "1.0345"},
               {"B2", "STD5", "1.0022"},
               {"C2", "STD6", "1.6580"},
               {"D2", "STD6", "1.6061"},
               {"E2", "B", "0.0500"}});
    }

    // Clears message first, so a refusal left by an earlier call is not read as this call's. On a
    // refusal it returns no value, and message holds the reason.
    std::optional<PlateCurveSetup> Settings()
    {
        message.clear();
        return ReadPlateCurveSetup(record, message);
    }

    // The reason the last Settings call refused the record; it is empty after an accepted read.
    QString message;
};

// A text field or a count, set as typed.
using Setting = std::variant<ExperimentRecord::Field, ExperimentRecord::CountField>;

// One field typed into the fixture's record and the refusal it must cause. A case with an empty
// message expects the settings to be read.
struct SettingsCase
{
    const char* name;
    Setting field;
    const char* text;
    const char* message; // empty: accepted
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const SettingsCase& c, std::ostream* os)
{
    *os << c.name;
}

class CurveSettingsTexts : public ::testing::TestWithParam<SettingsCase>
{
};

// A refusal and a missing value go together: the message is empty exactly when settings are
// returned.
TEST_P(CurveSettingsTexts, AreReadOrRefusedByName)
{
    PlateCurveFixture f;
    const SettingsCase& c = GetParam();
    // std::visit calls Set with the alternative the variant holds, so text fields and count fields
    // each reach their own Set overload.
    std::visit([&](auto field) { f.Set(field, c.text); }, c.field);
    const std::optional<PlateCurveSetup> settings = f.Settings();
    EXPECT_EQ(f.message, QString::fromUtf8(c.message));
    EXPECT_EQ(settings.has_value(), f.message.isEmpty());
}

// R² must parse with a decimal point and lie in 0..1. The concentration list needs one number per
// level, six here. The numbers must rise strictly from STD1, so a repeated 1 is refused just as a
// fall is, and none may be below 0. Too few levels and zero wells per level both name 4PL, the
// model the fixture's record uses when CurveModel is left as set.
INSTANTIATE_TEST_SUITE_P(
    Record, CurveSettingsTexts,
    ::testing::Values(
        SettingsCase{"Defaults", ExperimentRecord::CurveModel, "", ""},
        SettingsCase{"ModelInAnyCase", ExperimentRecord::CurveModel, "5pl", ""},
        SettingsCase{"UnknownModel", ExperimentRecord::CurveModel, "spline", "Unknown curve model: \"spline\""},
        SettingsCase{"UnknownWeighting", ExperimentRecord::CurveWeighting, "1/x", "Unknown curve weighting: \"1/x\""},
        SettingsCase{"R2AboveOne", ExperimentRecord::CurveMinR2, "1.5",
                     "The minimum R² must be a number from 0 to 1: \"1.5\""},
        SettingsCase{"R2NoNumber", ExperimentRecord::CurveMinR2, "0,98",
                     "The minimum R² must be a number from 0 to 1: \"0,98\""},
        SettingsCase{"TooFewLevelsFor4PL", ExperimentRecord::StandardCount, "3",
                     "A 4PL curve needs at least 4 standard levels with at least 1 well each."},
        SettingsCase{"NoWellsPerLevel", ExperimentRecord::StandardRepeats, "0",
                     "A 4PL curve needs at least 4 standard levels with at least 1 well each."},
        SettingsCase{"FewerConcentrationsThanLevels", ExperimentRecord::StandardConcentrations, "0;0.5;1;2.5;5",
                     "The standard concentrations must be 6 numbers separated by \";\", not \"0;0.5;1;2.5;5\"."},
        SettingsCase{"NoConcentrations", ExperimentRecord::StandardConcentrations, "",
                     "The standard concentrations must be 6 numbers separated by \";\", not \"\"."},
        SettingsCase{"DecimalComma", ExperimentRecord::StandardConcentrations, "0;0,5;1;2.5;5;10",
                     "The standard concentration \"0,5\" is not a number."},
        SettingsCase{"NotIncreasing", ExperimentRecord::StandardConcentrations, "0;1;0.5;2.5;5;10",
                     "The standard concentrations must rise from STD1 on and not be below 0: 0;1;0.5;2.5;5;10"},
        SettingsCase{"RepeatedLevel", ExperimentRecord::StandardConcentrations, "0;1;1;2.5;5;10",
                     "The standard concentrations must rise from STD1 on and not be below 0: 0;1;1;2.5;5;10"},
        SettingsCase{"Negative", ExperimentRecord::StandardConcentrations, "-1;0.5;1;2.5;5;10",
                     "The standard concentrations must rise from STD1 on and not be below 0: -1;0.5;1;2.5;5;10"}),
    [](const auto& info) { return std::string(info.param.name); });

// The typed texts map onto the enums, "loglog" to LogLog and "1/y2" to InverseSquared. The fixture
// does not set wellsPerLevel 2, so it comes from the record as the preset left it.
TEST(PlateCurve, SettingsCarryTheRecordsValues)
{
    PlateCurveFixture f;
    f.Set(ExperimentRecord::CurveModel, "loglog");
    f.Set(ExperimentRecord::CurveWeighting, "1/y2");
    f.Set(ExperimentRecord::CurveMinR2, "0.95");
    const std::optional<PlateCurveSetup> s = f.Settings();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->levels, 6);
    EXPECT_EQ(s->wellsPerLevel, 2);
    EXPECT_EQ(s->concentrations, (QVector<double>{0, 0.5, 1, 2.5, 5, 10}));
    EXPECT_EQ(s->unit, QStringLiteral("ng/mL"));
    EXPECT_EQ(s->model, CurveModel::LogLog);
    EXPECT_EQ(s->weighting, CurveWeighting::InverseSquared);
    EXPECT_EQ(s->minimumR2, 0.95);
}

// StandardLayoutError compares each level's well count on the plate with wellsPerLevel. The
// settings are read once, before the plate changes.
TEST(PlateCurve, EveryLevelNeedsItsWells)
{
    PlateCurveFixture f;
    const PlateCurveSetup settings = *f.Settings();
    EXPECT_TRUE(StandardLayoutError(f.record, settings).isEmpty());
    // Marking D2 "-" leaves STD6 with one well, 1 of the 2 wanted.
    f.Plate({{"D2", "-", "1.6061"}});
    EXPECT_EQ(StandardLayoutError(f.record, settings),
              QStringLiteral("Standard STD6 plate layout error: 2 wells wanted, 1 on the plate."));
    // Relabelling D2 as STD3 gives STD3 three wells and STD6 one. The message names STD3, so
    // levels are checked from STD1 upward and the first mismatch is reported.
    f.Plate({{"D2", "STD3", "1.6061"}});
    EXPECT_EQ(StandardLayoutError(f.record, settings),
              QStringLiteral("Standard STD3 plate layout error: 2 wells wanted, 3 on the plate."));
}

TEST(PlateCurve, FitsTheBlankCorrectedWells)
{
    PlateCurveFixture f;
    QString message;
    // The blank 0.05 is passed in, and the fit subtracts it from each standard well.
    const std::optional<StandardCurve> curve = FitPlateCurve(f.record, *f.Settings(), 0.05, message);
    ASSERT_TRUE(curve) << message.toStdString();
    EXPECT_TRUE(message.isEmpty());
    ASSERT_EQ(curve->standards.size(), 6);
    EXPECT_EQ(curve->standards[1].wellNames, (QStringList{"C1", "D1"}));
    // C1's 0.1862 less the blank 0.05 gives 0.1362.
    EXPECT_NEAR(curve->standards[1].responses[0], 0.1362, 1e-12);
    EXPECT_EQ(curve->unit, QStringLiteral("ng/mL"));
    // The LLOQ is expected at STD2's 0.5, not at STD1's 0, and the ULOQ at STD6's 10.
    EXPECT_EQ(curve->lloq, 0.5);
    EXPECT_EQ(curve->uloq, 10);
    EXPECT_GT(curve->rSquared, 0.99);
}

// A fit that must fail. Settings are typed in the order listed, then wells replace the fixture's
// ones, and the exact stop message is given.
struct FitStopCase
{
    const char* name;
    std::vector<std::pair<Setting, const char*>> settings;
    std::vector<WellEntry> wells;
    const char* message;
};

void PrintTo(const FitStopCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlateFitStops : public ::testing::TestWithParam<FitStopCase>
{
};

TEST_P(PlateFitStops, NameTheirCause)
{
    PlateCurveFixture f;
    for (const auto& [field, text] : GetParam().settings)
        std::visit([&, text = text](auto setting) { f.Set(setting, text); }, field);
    for (const WellEntry& well : GetParam().wells)
        f.Plate({well});
    const std::optional<PlateCurveSetup> settings = f.Settings();
    // The settings must read successfully, so the stop comes from FitPlateCurve and not from
    // reading the record.
    ASSERT_TRUE(settings) << f.message.toStdString();
    QString message;
    EXPECT_FALSE(FitPlateCurve(f.record, *settings, 0.05, message));
    EXPECT_EQ(message, QString::fromUtf8(GetParam().message));
}

// After the blank, A1's 0.0500 becomes 0, which a 1/y weighting cannot use. In StraightLineFor4PL
// the ODs rise by 0.10 per level over concentrations 1 to 6, a line the 4PL does not converge on.
// In MeansUpAndDown STD6 drops to 0.85 after the blank, below STD5's mean of about 0.968, so the
// means rise and then fall. In the semilog case the level at 0 is unusable, leaving one of two
// levels.
INSTANTIATE_TEST_SUITE_P(
    Plate, PlateFitStops,
    ::testing::Values(
        FitStopCase{"OdNotANumber",
                    {},
                    {{"B2", "STD5", "1.0x"}},
                    "The absorbance of standard well B2 is not a number: \"1.0x\""},
        FitStopCase{"WeightedOverAZeroOd",
                    {{ExperimentRecord::CurveWeighting, "1/y"}},
                    {{"A1", "STD1", "0.0500"}},
                    "A weighted fit needs standard ODs above 0; well A1 is 0 or below after the blank."},
        FitStopCase{"FlatStandards",
                    {{ExperimentRecord::CurveModel, "linear"}},
                    {{"A1", "STD1", "0.5"},
                     {"B1", "STD1", "0.5"},
                     {"C1", "STD2", "0.5"},
                     {"D1", "STD2", "0.5"},
                     {"E1", "STD3", "0.5"},
                     {"F1", "STD3", "0.5"},
                     {"G1", "STD4", "0.5"},
                     {"H1", "STD4", "0.5"},
                     {"A2", "STD5", "0.5"},
                     {"B2", "STD5", "0.5"},
                     {"C2", "STD6", "0.5"},
                     {"D2", "STD6", "0.5"}},
                    "The standard curve is flat: the standards' ODs do not change with the concentration."},
        FitStopCase{"StraightLineFor4PL",
                    {{ExperimentRecord::StandardConcentrations, "1;2;3;4;5;6"}},
                    {{"A1", "STD1", "0.15"},
                     {"B1", "STD1", "0.15"},
                     {"C1", "STD2", "0.25"},
                     {"D1", "STD2", "0.25"},
                     {"E1", "STD3", "0.35"},
                     {"F1", "STD3", "0.35"},
                     {"G1", "STD4", "0.45"},
                     {"H1", "STD4", "0.45"},
                     {"A2", "STD5", "0.55"},
                     {"B2", "STD5", "0.55"},
                     {"C2", "STD6", "0.65"},
                     {"D2", "STD6", "0.65"}},
                    "The standard curve fit does not converge; check the standards' ODs or choose another model."},
        FitStopCase{"MeansUpAndDown",
                    {{ExperimentRecord::CurveModel, "p2p"}},
                    {{"C2", "STD6", "0.9"}, {"D2", "STD6", "0.9"}},
                    "A point-to-point curve needs level means that rise, or fall, from level to level."},
        FitStopCase{"OdBeyondCalculation",
                    {{ExperimentRecord::CurveModel, "linear"}},
                    {{"D2", "STD6", "1e308"}},
                    "The standard curve cannot be calculated (R² is no finite number): the absorbance of standard well "
                    "D2, \"1e308\", is beyond what can be calculated."},
        FitStopCase{"LogModelWithoutEnoughLevels",
                    {{ExperimentRecord::CurveModel, "semilog"},
                     {ExperimentRecord::StandardCount, "2"},
                     {ExperimentRecord::StandardConcentrations, "0;5"}},
                    {},
                    "A Semi-log curve needs at least 2 usable standard levels (log models cannot use a level of "
                    "concentration 0)."}),
    [](const auto& info) { return std::string(info.param.name); });

// Step-shaped standards (three levels at 0.10, three at 2.0 after the blank) fit with R^2 near 1 along a ridge of
// ever steeper slopes: refused with the reason, and a 5PL's message offers the 4PL.
TEST(PlateCurve, DegenerateFitsAreRefusedWithTheirReason)
{
    // Each model with the start and the advice its refusal message must carry; the text between
    // them is not checked.
    const struct
    {
        const char* model;
        const char* start;
        const char* advice;
    } cases[] = {{"4PL", "The 4PL fit is degenerate and is not used: ", "Check the standards' ODs."},
                 {"5PL", "The 5PL fit is degenerate and is not used: ", "Use the 4PL model instead"}};
    for (const auto& c : cases) {
        // A fresh fixture for each model, so the first case's settings and wells do not carry over
        // into the second.
        PlateCurveFixture f;
        f.Set(ExperimentRecord::CurveModel, c.model);
        f.Plate({{"A1", "STD1", "0.15"},
                 {"B1", "STD1", "0.15"},
                 {"C1", "STD2", "0.15"},
                 {"D1", "STD2", "0.15"},
                 {"E1", "STD3", "0.15"},
                 {"F1", "STD3", "0.15"},
                 {"G1", "STD4", "2.05"},
                 {"H1", "STD4", "2.05"},
                 {"A2", "STD5", "2.05"},
                 {"B2", "STD5", "2.05"},
                 {"C2", "STD6", "2.05"},
                 {"D2", "STD6", "2.05"}});
        const std::optional<PlateCurveSetup> settings = f.Settings();
        ASSERT_TRUE(settings) << f.message.toStdString();
        QString message;
        // The model name is streamed into a failure report so it shows which case failed.
        EXPECT_FALSE(FitPlateCurve(f.record, *settings, 0.05, message)) << c.model;
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.start))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.advice))) << message.toStdString();
    }
}

// The linear fit passes the minimum R² the record already holds. The same fitted curve is then
// judged again against settings re-read with 0.999. The message shows R² to four decimals, 0.9879.
TEST(PlateCurve, ACurveBelowTheMinimumR2IsNotAccepted)
{
    PlateCurveFixture f;
    f.Set(ExperimentRecord::CurveModel, "linear");
    QString message;
    const std::optional<StandardCurve> curve = FitPlateCurve(f.record, *f.Settings(), 0.05, message);
    ASSERT_TRUE(curve) << message.toStdString();
    EXPECT_EQ(CurveAcceptanceError(*curve, *f.Settings()), QString());
    f.Set(ExperimentRecord::CurveMinR2, "0.999");
    EXPECT_EQ(CurveAcceptanceError(*curve, *f.Settings()),
              QStringLiteral("Standard curve not accepted: R² = 0.9879 is below the minimum 0.999."));
}

// With no dilution entered the factor is 1.0. " 2.5 " is read with its blanks trimmed, and neither
// call sets a message.
TEST(PlateCurve, SampleDilutions)
{
    QString message;
    EXPECT_EQ(SampleDilution(SampleRow{"S1", "", 1}, message), 1.0);
    EXPECT_EQ(SampleDilution(SampleRow{"S1", "", 1, ExperimentRecord::ReadDilution(QStringLiteral(" 2.5 "))}, message),
              2.5);
    EXPECT_TRUE(message.isEmpty());
    // Zero, a negative number and a non-number are each refused, and the message quotes the text
    // as typed.
    for (const char* bad : {"0", "-4", "x"}) {
        EXPECT_FALSE(
            SampleDilution(SampleRow{"S3", "", 1, ExperimentRecord::ReadDilution(QString::fromUtf8(bad))}, message));
        EXPECT_EQ(message, QStringLiteral("The dilution of sample S3 must be a number above 0: \"%1\"").arg(bad));
    }
    // A dilution that parses but makes every diluted concentration infinite is named, not shown as "INF".
    PlateCurveSetup settings;
    // The message names the highest concentration, 50. 50 × 1e308 lies beyond a double's range. 50
    // × 1e300 = 5e301 does not, so S5 gives no message.
    settings.concentrations = {0, 12.5, 50};
    const SampleRow huge{"S4", "", 1, ExperimentRecord::ReadDilution(QStringLiteral("1e308"))};
    EXPECT_EQ(
        DilutionRangeError(huge, *huge.dilution.value, settings),
        QStringLiteral("The dilution of sample S4, \"1e308\", is too large: the highest standard concentration 50 "
                       "times it is beyond what can be calculated."));
    const SampleRow large{"S5", "", 1, ExperimentRecord::ReadDilution(QStringLiteral("1e300"))};
    EXPECT_EQ(DilutionRangeError(large, *large.dilution.value, settings), QString());
}

} // namespace
