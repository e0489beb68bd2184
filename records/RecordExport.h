#pragma once

#include "records/StoredExperiment.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The sample rows of recorded experiments, one line per sample with its experiment's order ID, product code, kit
// name, lot and test date, then ID, wells, average OD, calculated value, judgment and remark (the columns of the
// report's CSV, headed in the current language). Control rows are left out.
QByteArray SampleRowsCsv(const QVector<StoredExperiment>& experiments);

// Write the rows as CSV, or as one .xlsx worksheet (OD and plain values as numbers). The file appears whole or not
// at all. False with the reason in error.
bool ExportSampleRowsCsv(const QVector<StoredExperiment>& experiments, const QString& path, QString* error);
bool ExportSampleRowsXlsx(const QVector<StoredExperiment>& experiments, const QString& path, QString* error);
