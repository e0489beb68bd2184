#pragma once

#include "experiment/ExperimentRecord.h"

#include <QStringList>

// A plate filled to the last well: 2 positive and 1 negative control wells, 93 samples with remarks, method "C.O.".
// remarks, when given, replace the first remarks in order.
void FillFullExperiment(ExperimentRecord& record, const QStringList& remarks = {});

// Everything a file keeps of the record, the test date to the second, as one list of texts to compare.
QStringList Snapshot(const ExperimentRecord& record);
