/*
 * Checks FillHistogram over fixture plates: seven bars spanning the lowest to highest OD, the
 * maximum counting in the top bar, equal ODs all in the first bar, and a plate with no assigned
 * well giving no bars. A plate that mixes codes, an unreadable OD and an unassigned well fixes the
 * expected counts, axis limits and bar labels. MinOfValues and MaxOfValues are checked on a plain
 * array.
 */
#include "calc/Histogram.h"
#include "tests/calc/CalcFixture.h"

#include <gtest/gtest.h>

namespace {

QVector<int> Counts(const HistogramData& data)
{
    QVector<int> counts;
    for (const HistogramBar& bar : data.bars)
        counts << bar.count;
    return counts;
}

TEST(Histogram, SevenClassesWithEdgesCountingInTheirClass)
{
    CalcFixture f;
    // min 0, max 7: edges 0, 1, ..., 6; 7 lies above the last edge and counts in the top bar.
    f.Plate({{"A1", "P", "0"},
             {"B1", "P", "1"},
             {"C1", "N", "1.5"},
             {"D1", "N", "2"},
             {"E1", "S1", "7"},
             {"F1", "S1", "abc"},
             {"A2", "-", "5.0"}});
    const HistogramData data = FillHistogram(f.record);
    ASSERT_EQ(data.bars.size(), 7);
    EXPECT_EQ(Counts(data), (QVector<int>{2, 1, 2, 0, 0, 0, 1}));
    EXPECT_DOUBLE_EQ(data.bars[0].x, 0);
    EXPECT_DOUBLE_EQ(data.bars[6].x, 6);
    EXPECT_DOUBLE_EQ(data.axisMin, 0);
    EXPECT_DOUBLE_EQ(data.axisMax, 7);
    EXPECT_EQ(data.bars[0].Label(), QStringLiteral("2"));
}

TEST(Histogram, EqualOdsStandInTheFirstBar)
{
    CalcFixture f;
    f.Plate({{"A1", "P", "0.5"}, {"B1", "N", "0.5"}, {"C1", "S1", "0.5"}});
    const HistogramData data = FillHistogram(f.record);
    EXPECT_EQ(Counts(data), (QVector<int>{3, 0, 0, 0, 0, 0, 0}));
    // With min equal to max every bar's x is that one value.
    for (const HistogramBar& bar : data.bars)
        EXPECT_DOUBLE_EQ(bar.x, 0.5);
}

TEST(Histogram, NoAssignedWellGivesNoBars)
{
    CalcFixture f;
    EXPECT_TRUE(FillHistogram(f.record).IsEmpty());
}

TEST(Histogram, MinAndMaxWalkTheWholeArray)
{
    // Neither extreme is the first or last element, so a walk that stops early or starts late
    // misses one.
    const QVector<double> values{0.3, -1, 7, 2};
    EXPECT_EQ(MinOfValues(values), -1);
    EXPECT_EQ(MaxOfValues(values), 7);
}

} // namespace
