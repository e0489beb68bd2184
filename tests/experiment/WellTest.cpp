/*
 * Checks that well names and Well values convert both ways. FromName must accept only an
 * upper-case row letter A to H, followed by a column from 1 to 12 with no leading zero and nothing
 * after it, and Name must give back exactly that text. The parameterised cases cover plate corners
 * and each kind of malformed name, and the second test sends every well of the plate through Name
 * and back.
 */
#include "experiment/Well.h"

#include <gtest/gtest.h>

namespace {

struct NameCase
{
    const char* name;
    std::optional<Well> well;
};

class WellNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(WellNames, ReadBackAsWritten)
{
    const NameCase& c = GetParam();
    const std::optional<Well> well = Well::FromName(QString::fromUtf8(c.name));
    // Streaming the name labels a failing case in the message.
    EXPECT_EQ(well, c.well) << c.name;
    if (well) {
        EXPECT_EQ(well->Name(), QString::fromUtf8(c.name));
    }
}

INSTANTIATE_TEST_SUITE_P(Names, WellNames,
                         ::testing::Values(NameCase{"A1", Well{0, 0}}, NameCase{"H12", Well{7, 11}},
                                           NameCase{"C10", Well{2, 9}}, NameCase{"B9", Well{1, 8}},
                                           NameCase{"I1", std::nullopt}, NameCase{"A13", std::nullopt},
                                           NameCase{"A0", std::nullopt}, NameCase{"A01", std::nullopt},
                                           NameCase{"a1", std::nullopt}, NameCase{"A", std::nullopt},
                                           NameCase{"A1x", std::nullopt}, NameCase{"", std::nullopt}));

TEST(Well, EveryWellOfThePlateHasItsOwnName)
{
    for (int row = 0; row < Well::kRows; ++row)
        for (int col = 0; col < Well::kCols; ++col)
            EXPECT_EQ(Well::FromName(Well{row, col}.Name()), (Well{row, col}));
}

} // namespace
