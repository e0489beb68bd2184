#pragma once

#include "plateimport/PlateReading.h"

#include <QString>
#include <QStringList>

class ExperimentRecord;

// What writing a plate into the absorbance grid did.
struct PlateWriteSummary
{
    int written = 0;       // wells that received a value or a mark
    QStringList saturated; // wells marked as saturated, in plate order
    QStringList failed;    // wells marked as having no reading, in plate order
    QStringList missing;   // wells the plate had no value for; they keep their values
};

// A well as the absorbance grid shows it: a value with four decimals, SaturationMark(), NoReadingMark(), or
// `missing` for a well the plate has no value for.
QString PlateWellText(const PlateWell& well, const QString& missing = QString());

// Writes the plate into the record's absorbances: a value with four decimals, a saturated well as SaturationMark(),
// a well without a reading as NoReadingMark(), a missing well left as it is. Marks the record changed, as a reading
// from the reader does.
PlateWriteSummary WritePlateReading(ExperimentRecord& record, const PlateReading& plate);

// The wells among `wells` ("A1" … "H12") that the record's plate layout uses (any code but "-").
QStringList WellsInLayout(const ExperimentRecord& record, const QStringList& wells);
