/*
 * Helpers for the timing tools. Median sorts its own copy, so the caller's vector keeps its order;
 * OptionValue uses an option's first occurrence and falls back when nothing follows it.
 */
#include "BenchTools.h"

#include <algorithm>
#include <cstdio>

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int Fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    return 1;
}

QString OptionValue(const QStringList& arguments, const char* name, const QString& fallback)
{
    const int at = arguments.indexOf(QLatin1String(name));
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
}
