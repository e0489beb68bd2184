#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The control values a trend plots.
enum class ControlSeries {
    Positive,   // the blank-corrected positive-control average P
    Negative,   // the blank-corrected negative-control average N
    Difference, // P - N, the spread most validity conditions test
};

// One recorded, calculated plate as the control trend sees it.
struct ControlRun
{
    QDateTime date;
    QString orderId;
    QString lot;
    std::optional<double> positive; // none on a plate without positive-control wells
    std::optional<double> negative; // none on a plate without negative-control wells
    bool valid = true;              // the plate passed its validity conditions

    // The series' value; none when the plate lacks a control it needs.
    std::optional<double> Value(ControlSeries series) const;
};

// "P", "N" and "P-N": the names on the chart and in the violation list.
QString ControlSeriesName(ControlSeries series);
