#pragma once

#include "calc/Histogram.h"

class ExperimentRecord;
class UiServices;

// How a calculation ended.
struct CalculationOutcome
{
    enum Stop {
        Completed,     // reached the report step: results, histogram and CV are new
        FormulaFailed, // reached the report step, but the threshold formula or a criterion failed for at least one
                       // sample: those rows show the word for error as value and judgment
        LayoutError,   // a layout count did not match; the Result set is unchanged (focus the plate grid)
        SaturatedWell, // an assigned well holds the saturation mark; the Result set is unchanged (focus the ODs)
        InvalidResult, // additional rule or validity failed; the Result set holds the control rows only
        OutOfRange,    // an average is too large to calculate; the Result set is unchanged
    };
    Stop stop = Completed;
    HistogramData histogram; // filled when the report step was reached

    // Every row was judged.
    bool completed() const { return stop == Completed; }
    // Results, histogram and CV are new and can be reported (possibly with rows in error).
    bool reachedReport() const { return stop == Completed || stop == FormulaFailed; }
    // The Result set was replaced by this calculation.
    bool replacedResults() const { return stop != LayoutError && stop != SaturatedWell && stop != OutOfRange; }
};

// Calculates the results of the record's plate: fills record.Results (rows and odCv) and returns the histogram.
// Messages go to the services in the current language (the formula language's own stay Chinese); one calculation
// shows each distinct message text at most once. A sample whose calculated value cannot be had (an empty or failing
// threshold formula or criterion) is never judged: its value and judgment are the word for error. Never throws for
// bad formulas or data.
CalculationOutcome CalculateResults(ExperimentRecord& record, UiServices& services);
