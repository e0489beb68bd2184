#pragma once

#include "plateimport/PlateReading.h"

#include <QString>
#include <QStringList>

class ExperimentRecord;

// What writing a plate into the absorbance grid did.
struct PlateWriteSummary
{
    int written = 0;       // wells that received a value or the saturation mark
    QStringList saturated; // wells marked as saturated, in plate order
    QStringList missing;   // wells the plate had no value for; they keep their values
};

// Writes the plate into the record's absorbances: a value with four decimals, a saturated well as SaturationMark(),
// a missing well left as it is. Marks the record changed, as a reading from the reader does.
PlateWriteSummary WritePlateReading(ExperimentRecord& record, const PlateReading& plate);
