#pragma once

#include <QStringList>

// Each command takes the arguments after its name and returns the process exit status.
int RunCalcCommand(const QStringList& args);
int RunEvalCommand(const QStringList& args);
int RunReportCommand(const QStringList& args);
