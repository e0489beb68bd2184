/*
 * Checks SummariseTiters, which takes per-sample titers and judgments plus rising group edges. It
 * returns the geometric and arithmetic mean, CV, min, max, positive share, counts with and without
 * titer, and per-group counts, each figure empty when it cannot be formed. Each group counts
 * titers up to and including its edge; a final group with no edge takes everything above the last
 * edge.
 */
#include "qc/TiterStatistics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The aggregate order is titer, then judged, then positive; a sample with a titer is always judged
// here.
TiterSample Titer(double titer, bool positive = false)
{
    return {titer, true, positive};
}

// A row without a titer can still be judged (an S/P at or below zero, judged "-") or not judged at
// all (an error row).
TiterSample NoTiter(bool judged = true)
{
    return {std::nullopt, judged, false};
}

TEST(TiterSummary, TwoSamplesWorkedByHand)
{
    // GMT is sqrt(100 × 10000) = 1000. Deviations of ±4950 give a sample SD of 4950·√2 = 9900 /
    // √2. In the groups, 100 falls at or below 396, 10000 lies beyond 3000, and the one positive
    // out of two gives 50%.
    const TiterSummary s = SummariseTiters({Titer(100), Titer(10000, true)}, {396, 1000, 3000});
    ASSERT_TRUE(s.gmt && s.mean && s.cv && s.min && s.max && s.positivePercent);
    EXPECT_NEAR(*s.gmt, 1000.0, 1e-9);
    EXPECT_DOUBLE_EQ(*s.mean, 5050.0);
    // Sample SD 9900 / sqrt(2) over the mean 5050.
    EXPECT_NEAR(*s.cv, 9900.0 / std::sqrt(2.0) / 5050.0, 1e-12);
    EXPECT_DOUBLE_EQ(*s.min, 100.0);
    EXPECT_DOUBLE_EQ(*s.max, 10000.0);
    EXPECT_DOUBLE_EQ(*s.positivePercent, 50.0);
    EXPECT_EQ(s.titerCount, 2);
    EXPECT_EQ(s.groups, (QVector<TiterGroup>{{396, 1}, {1000, 0}, {3000, 0}, {std::nullopt, 1}}));
}

TEST(TiterSummary, RowsWithoutTiterStayOutOfTheTiterFiguresButCountAsTested)
{
    // An S/P of 0 or below (no titer, judged "-") and an error row (no titer, not judged).
    const TiterSummary s = SummariseTiters({Titer(400, true), Titer(1600, true), NoTiter(), NoTiter(false)}, {1000});
    EXPECT_EQ(s.titerCount, 2);
    EXPECT_EQ(s.withoutTiter, 2);
    EXPECT_NEAR(*s.gmt, 800.0, 1e-9);
    EXPECT_DOUBLE_EQ(*s.mean, 1000.0);
    EXPECT_DOUBLE_EQ(*s.min, 400.0);
    // Two positives among three judged rows; the error row is no test result.
    EXPECT_NEAR(*s.positivePercent, 200.0 / 3.0, 1e-12);
    EXPECT_EQ(s.groups, (QVector<TiterGroup>{{1000, 1}, {std::nullopt, 1}}));
}

TEST(TiterSummary, TitersOnAnEdgeBelongToTheGroupItCloses)
{
    // Edges are inclusive upper bounds: 396 goes to the first group, 396.0001 and 1000 to the
    // second, 3000 to the third, and 3000.5 to the open group.
    const TiterSummary s =
        SummariseTiters({Titer(396), Titer(396.0001), Titer(1000), Titer(3000), Titer(3000.5)}, {396, 1000, 3000});
    EXPECT_EQ(s.groups, (QVector<TiterGroup>{{396, 1}, {1000, 2}, {3000, 1}, {std::nullopt, 1}}));
}

TEST(TiterSummary, SingleSampleHasNoCv)
{
    // A sample SD needs at least two titers, so there is no CV. With no edges, the open group is
    // the only group.
    const TiterSummary s = SummariseTiters({Titer(1597)}, {});
    EXPECT_DOUBLE_EQ(*s.gmt, 1597.0);
    EXPECT_DOUBLE_EQ(*s.mean, 1597.0);
    EXPECT_DOUBLE_EQ(*s.min, 1597.0);
    EXPECT_DOUBLE_EQ(*s.max, 1597.0);
    EXPECT_FALSE(s.cv.has_value());
    EXPECT_EQ(s.groups, (QVector<TiterGroup>{{std::nullopt, 1}}));
}

TEST(TiterSummary, AllNegativePlateWithoutTitersHasOnlyTheNegativeShare)
{
    // The titer figures are empty, but the positive share still forms as 0 of 3 judged rows.
    const TiterSummary s = SummariseTiters({NoTiter(), NoTiter(), NoTiter()}, {396, 1000});
    EXPECT_EQ(s.titerCount, 0);
    EXPECT_EQ(s.withoutTiter, 3);
    EXPECT_FALSE(s.mean || s.gmt || s.cv || s.min || s.max);
    ASSERT_TRUE(s.positivePercent.has_value());
    EXPECT_DOUBLE_EQ(*s.positivePercent, 0.0);
    EXPECT_EQ(s.groups, (QVector<TiterGroup>{{396, 0}, {1000, 0}, {std::nullopt, 0}}));
}

TEST(TiterSummary, NoSampleRowsLeavesEveryFigureEmpty)
{
    // With no judged rows the positive share would divide by zero, so it stays empty too, while
    // every group is still listed with a count of 0.
    const TiterSummary s = SummariseTiters({}, {396});
    EXPECT_FALSE(s.mean || s.gmt || s.cv || s.positivePercent);
    EXPECT_EQ(s.groups, (QVector<TiterGroup>{{396, 0}, {std::nullopt, 0}}));
}

TEST(TiterSummary, GeometricMeanStaysAccurateForManyLargeTiters)
{
    // A product of 96 titers of 1e5 would overflow; the mean of logarithms does not.
    QVector<TiterSample> samples(96, Titer(1e5));
    samples[0] = Titer(1e3);
    const TiterSummary s = SummariseTiters(samples, {});
    // 1e5 to the 96th power is 1e480, beyond the double range. The mean of log10 values is (95·5 +
    // 3) / 96 ≈ 4.979.
    EXPECT_NEAR(*s.gmt, std::pow(10.0, (95 * 5.0 + 3.0) / 96.0), 1e-6);
}

} // namespace
