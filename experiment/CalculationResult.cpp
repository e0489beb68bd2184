/*
 * Holds the outcome rules that decide whether a new calculation's rows displace what is shown.
 */
#include "experiment/CalculationResult.h"

bool CalculationResult::ReplacedResults() const
{
    // Exactly three outcomes pass: Completed, FormulaFailed and InvalidResult, the ones that
    // produce rows.
    return outcome != Outcome::LayoutError && outcome != Outcome::SaturatedWell && outcome != Outcome::UnreadableWell &&
           outcome != Outcome::OutOfRange && outcome != Outcome::CurveFailed;
}

QString CalculationResult::TiterText(int row) const
{
    // Out-of-range row numbers give an empty text rather than reaching rows.at().
    if (row < 0 || row >= RowCount())
        return QString();
    return rows.at(row).TiterText(withTiters);
}

CalculationResult ResultShownAfter(const CalculationResult& shown, const CalculationResult& latest)
{
    CalculationResult result = latest.ReplacedResults() ? latest : shown;
    // Only InvalidResult gets here; it has control rows but no report, so the previously shown CV
    // and histogram are kept.
    if (latest.ReplacedResults() && !latest.ReachedReport()) {
        result.cv = shown.cv;
        result.histogram = shown.histogram;
    }
    return result;
}
