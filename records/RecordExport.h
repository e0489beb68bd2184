#pragma once

#include "records/StoredExperiment.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class RecordStore;

// The sample rows of recorded experiments, one line per sample with its experiment's order ID, product code, kit
// name, lot and test date, then ID, wells, average OD, calculated value, judgment and remark (the columns of the
// report's CSV, headed in the current language). Control rows are left out. Texts that a spreadsheet would run as
// formulas are written so that they show as typed, in CSV and workbook alike.
QByteArray SampleRowsCsv(const QVector<StoredExperiment>& experiments);

// The rows a spreadsheet's sheet holds, heads included. A workbook export goes on on further sheets ("ELISA 2", ...),
// each headed again, so that no row is lost however many there are.
constexpr qint64 kXlsxMaxRows = 1048576;

// Write the rows as CSV, or as an .xlsx workbook (OD and plain values as numbers; rowsPerSheet rows per sheet, heads
// included). The file appears whole or not at all. False with the reason in error.
bool ExportSampleRowsCsv(const QVector<StoredExperiment>& experiments, const QString& path, QString* error);
bool ExportSampleRowsXlsx(const QVector<StoredExperiment>& experiments, const QString& path, QString* error,
                          qint64 rowsPerSheet = kXlsxMaxRows);

enum class SampleRowsFormat { Csv, Xlsx };

// Whether the experiments of a judgment method add the concentration columns to an export.
bool AddsConcentrationColumns(int methodIndex);

// The experiments of an export, a page at a time and in order: an empty page after the last, nothing when a page
// cannot be read.
using ExperimentPages = std::function<std::optional<QVector<StoredExperiment>>()>;

// Writes the rows of the pages as they come, holding one page at a time; the concentration columns are written when
// withConcentrations. The file appears whole or not at all.
bool ExportSampleRows(SampleRowsFormat format, bool withConcentrations, const ExperimentPages& pages,
                      const QString& path, QString* error);

// Told after each page the experiments written and how many there are in all.
using ExportProgress = std::function<void(int done, int total)>;

// Exports the latest revisions of every experiment the query finds, in the list's order (the query's page is
// ignored), reading the records a page of experiments at a time: memory stays bounded whatever the export's size.
bool ExportFoundSampleRows(RecordStore& store, RecordQuery query, SampleRowsFormat format, const QString& path,
                           QString* error, const ExportProgress& progress = {});
