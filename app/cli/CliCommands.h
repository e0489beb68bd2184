#pragma once

#include <QStringList>

struct BatchOutputs;

// Each command takes the arguments after its name and returns the process exit status.
int RunCalcCommand(const QStringList& args);
int RunEvalCommand(const QStringList& args);
int RunReportCommand(const QStringList& args);

// Reports every file into the output folders, on all cores; progress on stderr. A file that cannot be read or whose
// calculation stops is reported and skipped; the status is then CliStopped.
int RunReportBatch(const QStringList& files, const BatchOutputs& outputs);
int RunRecordsCommand(const QStringList& args);
