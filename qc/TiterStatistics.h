#pragma once

#include <QVector>

#include <optional>

// One sample row as the flock statistics see it.
struct TiterSample
{
    std::optional<double> titer; // none: the row has no titer (value of 0 or below, or an error)
    bool judged = false;         // the row has a judgment (its calculation did not fail)
    bool positive = false;       // judged "+"
};

// One titer group: the titers above the previous group's edge up to and including upTo; the last group has no
// upper edge.
struct TiterGroup
{
    std::optional<double> upTo;
    int count = 0;

    bool operator==(const TiterGroup& o) const { return upTo == o.upTo && count == o.count; }
};

// The flock profile of one plate. Every titer figure is over the rows with a titer only; each is empty when there
// are too few titers for it (the CV needs two and a mean above 0).
struct TiterSummary
{
    int titerCount = 0;   // rows that entered the titer statistics
    int withoutTiter = 0; // sample rows left out of them
    std::optional<double> mean;
    std::optional<double> gmt; // geometric mean: 10 to the mean of the log10 titers
    std::optional<double> cv;  // sample standard deviation over the arithmetic mean, a fraction
    std::optional<double> min;
    std::optional<double> max;
    // Positive rows among the judged rows, in percent. A row without a titer still counts here: an S/P of 0 or
    // below is a tested negative, and leaving it out would overstate the flock's positives.
    std::optional<double> positivePercent;
    QVector<TiterGroup> groups; // one per edge, then the open-ended group
};

TiterSummary SummariseTiters(const QVector<TiterSample>& samples, const QVector<double>& groupEdges);
