#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Small pieces every timing tool needs.

// The middle value (the upper one of an even count); 0 for none.
double Median(std::vector<double> values);

// Prints the message on stderr; returns the exit status of a failed run.
int Fail(const QString& what);

// The value after option `name` on the command line, or `fallback` when the option is not given.
QString OptionValue(const QStringList& arguments, const char* name, const QString& fallback);
