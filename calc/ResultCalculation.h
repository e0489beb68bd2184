#pragma once

#include "calc/Histogram.h"

class ExperimentRecord;
class UiServices;

// How a calculation ended.
struct CalculationOutcome
{
    enum Stop {
        Completed,     // reached the report step: results, histogram and CV are new
        LayoutError,   // a layout count did not match; the Result set is unchanged (focus the plate grid)
        SaturatedWell, // an assigned well holds the saturation mark; the Result set is unchanged (focus the ODs)
        InvalidResult, // additional rule or validity failed; the Result set holds the control rows only
    };
    Stop stop = Completed;
    HistogramData histogram; // filled when completed

    bool completed() const { return stop == Completed; }
};

// Calculates the results of the record's plate: fills record.Results (rows and odCv) and returns the histogram.
// Messages go to the services in the current language (the formula language's own stay Chinese); one calculation
// shows each distinct message text at most once. Never throws for bad formulas or data.
CalculationOutcome CalculateResults(ExperimentRecord& record, UiServices& services);
