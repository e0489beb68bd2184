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

// What names one experiment's outputs: its export file name (test date and report title, see ExportFileName) and
// its order ID as it stands.
struct BatchName
{
    QString exportName;
    QString orderId;
};

// The base name of each experiment's outputs, in input order: its export name, or, where two or more experiments
// share that name, the export name, "-" and the order ID for every one of them, so no output depends on the order
// the experiments were listed in. The order ID goes through the same safe-file-name rules as the rest of the name.
//
// Names are unique by construction. A name given to an earlier experiment of the batch (compared without regard to
// case, as some file systems compare) is never given again: "-2", "-3" and so on is added until the name is free,
// and a name made with a number must also not be taken on disk (onDisk, when given, tells). Every name leaves room for
// a four-byte extension within the file system's limit of 255 bytes.
QStringList UniqueOutputNames(const QVector<BatchName>& names,
                              const std::function<bool(const QString& baseName)>& onDisk = {});

// Fills, renders and writes the calculated experiment's report into the folders as baseName + ".pdf", ".jpg" and
// ".csv". Thread-safe for different records. Returns false with `error` set (the system's reason, such as a full
// disk) at the first file that cannot be written, and for a name that would lead out of its folder.
bool WriteReportOutputs(const ExperimentRecord& record, const CalculationResult& result, const QString& baseName,
                        const BatchOutputs& outputs, QString* error);

// Runs work(0) .. work(count - 1) on up to `threads` threads (at least one), each index once; returns when all are
// done. `work` must be thread-safe and must not throw.
void RunInParallel(int count, int threads, const std::function<void(int index)>& work);
