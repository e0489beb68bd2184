/*
 * Tests how FormulaValue turns values into text and tells its kinds apart. NumberText and ToText
 * must agree on the 15-significant-digit format: plain digits in the middle range, and an "E"
 * exponent with no plus sign at and above 1E15 and below 0.00001. Value kinds keep to themselves.
 * Accessors do not convert between kinds, and equality compares the kind as well as the content.
 */
#include "FormulaTesting.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct NumberTextCase
{
    double value;
    const char* text;
};

class NumberText : public ::testing::TestWithParam<NumberTextCase>
{
};

// The static formatter and the ToText of a number value must give the same text.
TEST_P(NumberText, FifteenSignificantDigitsGeneralFormat)
{
    EXPECT_EQ(FormulaValue::NumberText(GetParam().value), U(GetParam().text));
    EXPECT_EQ(FormulaValue::FromNumber(GetParam().value).ToText(), U(GetParam().text));
}

// Rounding to 15 digits can carry into a new digit: 99999999999999.99 becomes 100000000000000.
// That is still below 1E15, so it stays in plain form. Negative zero prints as "0".
// 0.000009999999999999999 rounds up to 0.00001, which is printed plainly, while 0.0000015 goes to
// "1.5E-6".
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberText,
    ::testing::Values(NumberTextCase{0.4 / 1.1, "0.363636363636364"}, NumberTextCase{175.0 / 3.0, "58.3333333333333"},
                      NumberTextCase{2.0, "2"}, NumberTextCase{-1.5, "-1.5"}, NumberTextCase{0.0, "0"},
                      NumberTextCase{-0.0, "0"}, NumberTextCase{0.1 + 0.2, "0.3"}, NumberTextCase{100.0, "100"},
                      NumberTextCase{123456789012345.0, "123456789012345"},
                      NumberTextCase{1234567890123456.0, "1.23456789012346E15"}, NumberTextCase{1e15, "1E15"},
                      NumberTextCase{-2.5e20, "-2.5E20"}, NumberTextCase{99999999999999.99, "100000000000000"},
                      NumberTextCase{0.00001, "0.00001"}, NumberTextCase{0.0000123, "0.0000123"},
                      NumberTextCase{0.000009999999999999999, "0.00001"}, NumberTextCase{0.0000015, "1.5E-6"},
                      NumberTextCase{5e-324, "4.94065645841247E-324"},
                      NumberTextCase{std::numeric_limits<double>::max(), "1.79769313486232E308"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(FormulaValueKinds, TextFormAndComparison)
{
    EXPECT_EQ(FormulaValue::FromBoolean(true).ToText(), U("True"));
    EXPECT_EQ(FormulaValue::FromBoolean(false).ToText(), U("False"));
    EXPECT_EQ(FormulaValue().ToText(), QString());
    EXPECT_EQ(FormulaValue::FromInteger(123).ToText(), U("123"));

    EXPECT_TRUE(FormulaValue().IsEmpty());
    EXPECT_EQ(FormulaValue::FromInteger(123).AsNumber(), 123.0);
    // A boolean read as a number gives 0, and a number read as a boolean gives false. The
    // accessors do not convert between kinds.
    EXPECT_EQ(FormulaValue::FromBoolean(true).AsNumber(), 0.0);
    EXPECT_FALSE(FormulaValue::FromNumber(1.0).AsBoolean());

    EXPECT_EQ(FormulaValue::FromNumber(0.5), FormulaValue::FromNumber(0.5));
    // An integer and a number with the same value differ in kind and so compare unequal, even
    // though both print as "123".
    EXPECT_NE(FormulaValue::FromNumber(123), FormulaValue::FromInteger(123));
    EXPECT_NE(FormulaValue::FromBoolean(false), FormulaValue());
    EXPECT_EQ(FormulaValue(), FormulaValue());
}

} // namespace
