/*
 * Checks three text helpers: FormatFixed rounds to a given count of decimals, half away from zero;
 * PlainNumberText writes a plain decimal without an exponent; and ParseDecimal accepts only
 * dot-decimal text, reporting failure through ok or an empty optional.
 */
#include "base/NumberFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct FixedCase
{
    double value;
    int decimals;
    const char* text;
};

class FormatFixedCases : public ::testing::TestWithParam<FixedCase>
{
};

TEST_P(FormatFixedCases, RoundsTheDecimalFormHalfAwayFromZero)
{
    EXPECT_EQ(FormatFixed(GetParam().value, GetParam().decimals).toStdString(), GetParam().text);
}

// 1.005 and 2.675 are held in binary just below their decimal text but still round up, so rounding
// follows the decimal form; -0.00001 rounds to "0.0000" with no minus sign, and 9.99995 carries
// into "10.0000".
INSTANTIATE_TEST_SUITE_P(Cases, FormatFixedCases,
                         ::testing::Values(FixedCase{0.125, 2, "0.13"}, FixedCase{1.005, 2, "1.01"},
                                           FixedCase{2.675, 2, "2.68"}, FixedCase{(0.1235 + 0.1236) / 2, 4, "0.1236"},
                                           FixedCase{0.48, 4, "0.4800"}, FixedCase{0, 4, "0.0000"},
                                           FixedCase{-0.00001, 4, "0.0000"}, FixedCase{-0.125, 2, "-0.13"},
                                           FixedCase{58.3333333333333, 2, "58.33"}, FixedCase{9.99995, 4, "10.0000"},
                                           FixedCase{99.95, 1, "100.0"}, FixedCase{1234567.891, 2, "1234567.89"},
                                           FixedCase{0.643, 1, "0.6"}, FixedCase{1e20, 2, "100000000000000000000.00"},
                                           FixedCase{0.00005, 4, "0.0001"}, FixedCase{0.6428571428, 0, "1"}));

struct PlainCase
{
    double value;
    const char* text;
};

class PlainCases : public ::testing::TestWithParam<PlainCase>
{
};

TEST_P(PlainCases, WritesPlainDecimals)
{
    EXPECT_EQ(PlainNumberText(GetParam().value).toStdString(), GetParam().text);
}

// At most 15 significant digits and no trailing zeros: 0.34545454545454546 ends at ...545,
// 123456789012345678 becomes 123456789012346000, and 1.2 - 0.1 prints as 1.1.
INSTANTIATE_TEST_SUITE_P(Cases, PlainCases,
                         ::testing::Values(PlainCase{0.1, "0.1"}, PlainCase{2, "2"}, PlainCase{0, "0"},
                                           PlainCase{0.34545454545454546, "0.345454545454545"},
                                           PlainCase{0.00005, "0.00005"}, PlainCase{-1.5, "-1.5"},
                                           PlainCase{1.2 - 0.1, "1.1"},
                                           PlainCase{123456789012345678.0, "123456789012346000"},
                                           PlainCase{58.333333333333336, "58.3333333333333"}));

TEST(ParseDecimal, ReadsDotDecimalsOnly)
{
    bool ok = false;
    EXPECT_DOUBLE_EQ(ParseDecimal(QStringLiteral(" 0.512 "), &ok), 0.512);
    EXPECT_TRUE(ok);
    for (const char* good : {"+0.5", "1e3", ".5", "1.", "-0.002"}) {
        ParseDecimal(QString::fromUtf8(good), &ok);
        EXPECT_TRUE(ok) << good;
    }
    // Commas, inf, nan, an overflowing 1e999, hex, doubled signs, inner spaces and a full-width
    // digit are each refused.
    for (const char* bad : {"", "abc", "0,512", "inf", "nan", "1e999", "--1", "+-1", "0x10", "1 2", "１"}) {
        ParseDecimal(QString::fromUtf8(bad), &ok);
        EXPECT_FALSE(ok) << bad;
    }
    // Without an ok pointer the result is an optional, empty on failure.
    EXPECT_EQ(ParseDecimal(QStringLiteral("x")).value_or(0), 0.0);
    // Every value reads back from its own fixed-point text, however large.
    for (double big : {1e58, 1e200, 1.7e308}) {
        // FormatFixed writes every integer digit, as the 1e20 case shows, and ParseDecimal must
        // read such long text back to the same value.
        EXPECT_DOUBLE_EQ(ParseDecimal(FormatFixed(big, 4), &ok), big);
        EXPECT_TRUE(ok);
    }
}

} // namespace
