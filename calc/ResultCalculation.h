#pragma once

#include "experiment/CalculationResult.h"

class ExperimentRecord;
class UiServices;

// Calculates the results of the record's plate. Messages go to the services in the current language (the formula
// language's own stay Chinese) and into the result; one calculation shows each distinct message text at most once.
// A sample whose calculated value cannot be had (an empty or failing threshold formula or criterion) is never judged:
// its value and judgment are the word for error. Never throws for bad formulas or data.
CalculationResult CalculateResults(const ExperimentRecord& record, UiServices& services);
