/*
 * Gives a run's value for each plotted series, deriving P-N from the two controls, and the short
 * name of each series.
 */
#include "qc/ControlRun.h"

std::optional<double> ControlRun::Value(ControlSeries series) const
{
    switch (series) {
    case ControlSeries::Positive:
        return positive;
    case ControlSeries::Negative:
        return negative;
    case ControlSeries::Difference:
        // Needs both controls: P 1.2 and N 0.1 give 1.1; without either there is no value.
        if (positive && negative)
            return *positive - *negative;
        return std::nullopt;
    }
    return std::nullopt;
}

QString ControlSeriesName(ControlSeries series)
{
    switch (series) {
    case ControlSeries::Positive:
        return QStringLiteral("P");
    case ControlSeries::Negative:
        return QStringLiteral("N");
    case ControlSeries::Difference:
        return QStringLiteral("P-N");
    }
    return {};
}
