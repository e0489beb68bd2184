// The standard-curve settings read once when set, and give back the texts they were set with.
#include "experiment/CurveSettings.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One concentrations text and the value each semicolon-separated level should read as.
struct ConcentrationsCase
{
    const char* name;
    const char* text;
    QVector<std::optional<double>> values; // one per level; nothing for a part that is no number
};

// Lets gtest print a failing case by its name.
void PrintTo(const ConcentrationsCase& c, std::ostream* os)
{
    *os << c.name;
}

class CurveConcentrations : public ::testing::TestWithParam<ConcentrationsCase>
{
};

// Round trip: ConcentrationsText must give back the exact string entered, blanks and commas
// included, while Concentrations holds one read value per level.
TEST_P(CurveConcentrations, ReadOnceAndWriteBackAsEntered)
{
    const ConcentrationsCase& c = GetParam();
    CurveSettings settings;
    settings.SetConcentrations(QString::fromUtf8(c.text));
    EXPECT_EQ(settings.ConcentrationsText(), QString::fromUtf8(c.text));
    QVector<std::optional<double>> values;
    for (const EnteredValue<double>& concentration : settings.Concentrations())
        values << concentration.value;
    EXPECT_EQ(values, c.values);
}

// "Empty" gives no levels, while ";" gives two empty levels and "  " gives one. "0,5" is no
// number, so that level has no value. Blanks around a number and exponent form such as 1e1 = 10
// are read.
INSTANTIATE_TEST_SUITE_P(Texts, CurveConcentrations,
                         ::testing::Values(ConcentrationsCase{"Empty", "", {}},
                                           ConcentrationsCase{"Plain", "0;0.5;1", {0.0, 0.5, 1.0}},
                                           ConcentrationsCase{"TrailingZeroAndBlanks", " 0.50 ;1e1", {0.5, 10.0}},
                                           ConcentrationsCase{"DecimalCommaKept", "0;0,5", {0.0, std::nullopt}},
                                           ConcentrationsCase{"EmptyLevels", ";", {std::nullopt, std::nullopt}},
                                           ConcentrationsCase{"OnlyBlanks", "  ", {std::nullopt}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unset fields report their defaults: four-parameter, no weighting and 0.98, and the unset model
// is not invalid. " 5pl " reads despite its blanks. "1/x" and an R² of 1.5 are marked invalid but
// keep their text, and "0.950" reads as 0.95 while keeping its trailing zero.
TEST(CurveSettings, EmptyReadsAsDefaultAndUnreadableKeepsItsText)
{
    CurveSettings settings;
    EXPECT_EQ(settings.ModelOrDefault(), CurveModel::FourParameter);
    EXPECT_EQ(settings.WeightingOrDefault(), CurveWeighting::None);
    EXPECT_EQ(settings.MinimumR2OrDefault(), 0.98);
    EXPECT_FALSE(settings.Model().IsInvalid());

    settings.SetModel(QStringLiteral(" 5pl "));
    settings.SetWeighting(QStringLiteral("1/x"));
    settings.SetMinimumR2(QStringLiteral("1.5"));
    EXPECT_EQ(settings.Model().value, CurveModel::FiveParameter);
    EXPECT_EQ(settings.Model().text, QStringLiteral(" 5pl "));
    EXPECT_TRUE(settings.Weighting().IsInvalid());
    EXPECT_EQ(settings.Weighting().text, QStringLiteral("1/x"));
    EXPECT_TRUE(settings.MinimumR2().IsInvalid());
    settings.SetMinimumR2(QStringLiteral("0.950"));
    EXPECT_EQ(settings.MinimumR2OrDefault(), 0.95);
    EXPECT_EQ(settings.MinimumR2().text, QStringLiteral("0.950"));
}

// A list whose only level was read from an empty text is stored as no levels, so the settings
// equal default-constructed ones.
TEST(CurveSettings, LevelsThatJoinToNothingAreNoLevels)
{
    CurveSettings settings;
    settings.SetConcentrations({CurveSettings::ReadConcentration(QString())});
    EXPECT_TRUE(settings.Concentrations().isEmpty());
    EXPECT_EQ(settings, CurveSettings());
}

} // namespace
