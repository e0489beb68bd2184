#pragma once

#include <QStringList>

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

    int RowCount() const { return static_cast<int>(sampleIds.size()); }
    void Clear();
};
