#pragma once

#include <QStringList>

struct BatchOutputs;
class RecordStore;
enum class RecordAccess;

// Each command takes the arguments after its name and returns the process exit status.
int RunCalcCommand(const QStringList& args);
int RunEvalCommand(const QStringList& args);
int RunReportCommand(const QStringList& args);
int RunPlateCommand(const QStringList& args);

// Reports every file into the output folders, on all cores; progress on stderr. A file that cannot be read or whose
// calculation stops is reported and skipped; the status is then CliStopped.
int RunReportBatch(const QStringList& files, const BatchOutputs& outputs);
int RunRecordsCommand(const QStringList& args);
// history, sign, verify, setup-roles and allow-self-release; -1 for any other action.
int RunRecordsAuditCommand(const QString& action, const QStringList& args);
// Takes "--db ADDRESS" out of args and opens that database (the program's own without it) for what the command
// does with it.
bool OpenRecordsDatabase(QStringList& args, RecordStore& store, QString& error, RecordAccess access);
