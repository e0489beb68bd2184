// The judgment methods as files and stores know them: an index must keep naming the same method, or every stored
// experiment would be read with another method.
#include "experiment/JudgmentMethod.h"
#include "support/GTestQt.h"
#include "support/MethodIndexes.h"

#include <gtest/gtest.h>

namespace {

using Kind = JudgmentMethod::Kind;

// One stored index, with the Chinese name and kind that the index must keep naming; the cases
// below pin indexes 0 to 4 and kStandardCurveIndex.
struct StoredMethod
{
    int index;
    const char* chineseName;
    Kind kind;
};

class StoredIndexes : public ::testing::TestWithParam<StoredMethod>
{
};

TEST_P(StoredIndexes, NameTheSameMethod)
{
    const StoredMethod& c = GetParam();
    // The method found by index is read back through Index, so a method listed under one index
    // that reports another fails here.
    const JudgmentMethod& method = JudgmentMethod::FromIndex(c.index);
    EXPECT_EQ(method.Index(), c.index);
    EXPECT_EQ(method.ChineseName(), QString::fromUtf8(c.chineseName));
    EXPECT_EQ(method.JudgedBy(), c.kind);
    // Every listed method has a choice preset; nullptr is only expected for indexes outside the
    // list, as the next test checks.
    ASSERT_NE(method.ChoicePreset(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Methods, StoredIndexes,
                         ::testing::Values(StoredMethod{0, "S/P", Kind::Formula}, StoredMethod{1, "PI", Kind::Formula},
                                           StoredMethod{2, "C.O.", Kind::Formula}, StoredMethod{3, "A", Kind::Formula},
                                           StoredMethod{4, "S/N", Kind::Formula},
                                           StoredMethod{kStandardCurveIndex, "标准曲线", Kind::StandardCurve}));

TEST(JudgmentMethod, IndexesOutsideTheListAreNoMethod)
{
    // The none method still answers every query: index -1, no preset, Formula kind and no added
    // columns or report section, so a bad stored index yields a usable object.
    for (int index : {-1, 6, 100}) {
        const JudgmentMethod& method = JudgmentMethod::FromIndex(index);
        EXPECT_TRUE(method.IsNone()) << index;
        EXPECT_EQ(method.Index(), -1) << index;
        EXPECT_EQ(method.ChoicePreset(), nullptr) << index;
        EXPECT_EQ(method.JudgedBy(), Kind::Formula) << index;
        EXPECT_EQ(method.Columns(), JudgmentMethod::AddedColumns::None) << index;
        EXPECT_EQ(method.Section(), JudgmentMethod::ReportSection::None) << index;
    }
}

} // namespace
