#pragma once

#include "qc/TiterStatistics.h"

#include <QStringList>
#include <QVector>

#include <optional>

// The outcome of one calculation: six parallel lists with one entry per result row (control rows first, then the
// samples), and the coefficient of variation of the sample averages. Never saved.
struct ResultSet
{
    QStringList sampleIds;  // row ID
    QStringList wells;      // well positions
    QStringList averageOds; // average OD
    QStringList values;     // calculated value
    QStringList judgments;  // judgment
    QStringList remarks;    // remark
    // Empty when undefined (fewer than two sample rows, or a mean of 0).
    std::optional<double> odCv;
    // With titer settings only: one entry per row (none for control rows and for samples without a titer), and the
    // flock statistics of a completed calculation. Both empty when the kit has no titer settings.
    QVector<std::optional<double>> titers;
    std::optional<TiterSummary> titerSummary;

    int RowCount() const { return static_cast<int>(sampleIds.size()); }
    void Clear();
    bool HasTiters() const { return !titers.isEmpty(); }
    // A row's titer as the report, the CSV and the table show it: the whole number, "-" for a sample without a
    // titer, empty for a control row or when there are no titers.
    QString TiterCell(int row) const;
    // Whether the row is the blank or a control ("B", "P", "N") rather than a sample.
    bool IsControlRow(int row) const;
};
