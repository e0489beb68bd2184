#pragma once

#include "qc/ControlRun.h"
#include "records/StoredExperiment.h"

#include <QVector>

class RecordStore;

// The recorded plates as the control trend sees them: date, order ID, lot, the blank-corrected control averages and
// whether the plate was valid.
QVector<ControlRun> ControlRunsOf(const QVector<ControlTrendPoint>& points);

// The recorded plates of a kit's lot, or of all its lots when kitLot is empty; nothing when the store fails.
std::optional<QVector<ControlRun>> RecordedControlRuns(RecordStore& store, const QString& productCode,
                                                       const QString& kitName, const QString& kitLot);
