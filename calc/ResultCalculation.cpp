#include "calc/ResultCalculation.h"

#include "experiment/ExperimentRecord.h"

CalculationOutcome CalculateResults(ExperimentRecord& record, UiServices&)
{
    CalculationOutcome outcome;
    outcome.histogram = FillHistogram(record);
    return outcome;
}
