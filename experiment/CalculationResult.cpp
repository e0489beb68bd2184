#include "experiment/CalculationResult.h"

bool CalculationResult::ReplacedResults() const
{
    return outcome != Outcome::LayoutError && outcome != Outcome::SaturatedWell && outcome != Outcome::UnreadableWell &&
           outcome != Outcome::OutOfRange;
}

QString CalculationResult::TiterText(int row) const
{
    if (row < 0 || row >= RowCount())
        return QString();
    return rows.at(row).TiterText(withTiters);
}

CalculationResult ResultShownAfter(const CalculationResult& shown, const CalculationResult& latest)
{
    if (!latest.ReplacedResults())
        return shown;
    if (latest.ReachedReport())
        return latest;
    CalculationResult result = latest;
    result.cv = shown.cv;
    result.histogram = shown.histogram;
    return result;
}
