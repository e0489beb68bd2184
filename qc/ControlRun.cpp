#include "qc/ControlRun.h"

double ControlRun::Value(ControlSeries series) const
{
    switch (series) {
    case ControlSeries::Positive:
        return positive;
    case ControlSeries::Negative:
        return negative;
    case ControlSeries::Difference:
        return positive - negative;
    }
    return 0;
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
