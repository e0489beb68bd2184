#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One bar of the OD distribution histogram: the upper edge of its class and the number of wells in it.
struct HistogramBar
{
    double x = 0;
    int count = 0;

    QString Label() const { return QString::number(count); }
    bool operator==(const HistogramBar& o) const { return x == o.x && count == o.count; }
};

// The histogram of one calculation: seven bars in ascending X order and the bottom axis range, or no bars at all
// when no well is assigned.
struct HistogramData
{
    QVector<HistogramBar> bars;
    double axisMin = 0;
    double axisMax = 0;
    // Names of the bars' classes in place of their upper edges, one per bar; empty for the OD histogram. The titer
    // groups use it, whose last class has no upper edge.
    QStringList labels;

    bool IsEmpty() const { return bars.isEmpty(); }
};
