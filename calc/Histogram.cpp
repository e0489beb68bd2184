/*
 * Gathers the OD of every used well, 0 where it has none, and counts the values into seven classes
 * between the smallest and largest, bar q's x being min + q·width. MinOfValues and MaxOfValues
 * read values.at(0) and need a non-empty vector, so FillHistogram returns empty data before
 * calling them.
 */
#include "calc/Histogram.h"

#include "experiment/ExperimentRecord.h"

namespace {
constexpr int kBars = 7;
}

double MinOfValues(const QVector<double>& values)
{
    double result = values.at(0);
    for (double v : values)
        if (v < result)
            result = v;
    return result;
}

double MaxOfValues(const QVector<double>& values)
{
    double result = values.at(0);
    for (double v : values)
        if (v > result)
            result = v;
    return result;
}

HistogramData FillHistogram(const ExperimentRecord& record)
{
    QVector<double> values;
    values.reserve(ExperimentRecord::kWells);
    for (const Well& well : record.UsedWells())
        values.append(record.Reading(well.row, well.col).ValueOr(0));

    HistogramData data;
    if (values.isEmpty())
        return data;
    const double min = MinOfValues(values);
    const double max = MaxOfValues(values);
    const double width = (max - min) / kBars;
    data.axisMin = min;
    data.axisMax = max;
    data.bars.resize(kBars);
    for (int q = 0; q < kBars; ++q)
        data.bars[q].x = min + q * width;
    for (double v : values) {
        // Class q holds e(q-1) < v <= e(q); values above the last edge belong to the top bar, so every well counts.
        int q = 0;
        // Example: min 0, max 0.7, width 0.1. v = 0.15 passes x = 0 and 0.1 and stops at x = 0.2,
        // class 2; v = 0 stays in class 0; v = 0.7 reaches class 6. With all values equal, width
        // is 0 and every value stays in class 0.
        while (q < kBars - 1 && v > data.bars[q].x)
            ++q;
        ++data.bars[q].count;
    }
    return data;
}
