#pragma once

#include "experiment/CalculationResult.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class ExperimentRecord;

// Reports many experiments in one process: the command-line batch and the records export share this path.

// Folders that receive one file per experiment; an empty folder name asks for no file of that kind.
struct BatchOutputs
{
    QString pdfDir;
    QString csvDir;
    QString jpegDir;

    bool IsEmpty() const { return pdfDir.isEmpty() && csvDir.isEmpty() && jpegDir.isEmpty(); }
};

// What names one experiment's outputs: its export file name (test date and report title) and its order ID.
struct BatchName
{
    QString exportName;
    QString orderId;
};

// The base name of each experiment's outputs, in input order: its export name, or, where two or more experiments
// share that name, the export name, "-" and the order ID for every one of them, so no output depends on the order
// the experiments were listed in. Should even those collide (the same file listed twice), the second and later
// ones get "-2", "-3" and so on.
QStringList UniqueOutputNames(const QVector<BatchName>& names);

// Fills, renders and writes the calculated experiment's report into the folders as baseName + ".pdf", ".jpg" and
// ".csv". Thread-safe for different records. Returns false with `error` set at the first file that cannot be
// written.
bool WriteReportOutputs(const ExperimentRecord& record, const CalculationResult& result, const QString& baseName,
                        const BatchOutputs& outputs, QString* error);

// Runs work(0) .. work(count - 1) on up to `threads` threads (at least one), each index once; returns when all are
// done. `work` must be thread-safe and must not throw.
void RunInParallel(int count, int threads, const std::function<void(int index)>& work);
