/*
 * Resets a result set and reads per-row facts from its parallel lists; titers uses the same row
 * numbers as sampleIds.
 */
#include "experiment/ResultSet.h"

#include "qc/TiterEquation.h"

void ResultSet::Clear()
{
    *this = ResultSet();
}

bool ResultSet::IsControlRow(int row) const
{
    const QString& id = sampleIds.at(row);
    return id == QLatin1String("B") || id == QLatin1String("P") || id == QLatin1String("N");
}

QString ResultSet::TiterCell(int row) const
{
    if (!HasTiters() || row < 0 || row >= RowCount() || IsControlRow(row))
        return QString();
    // value() gives an empty optional for a row beyond the end of titers.
    const std::optional<double> titer = titers.value(row);
    return titer ? TiterText(*titer) : QStringLiteral("-");
}
