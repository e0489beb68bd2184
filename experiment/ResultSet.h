#pragma once

#include <QStringList>

#include <optional>

// The outcome of one calculation: six parallel lists with one entry per result row (control rows first, then the
// samples), and the coefficient of variation of the sample averages. Never saved.
struct ResultSet
{
    QStringList YPBH;  // row ID
    QStringList YPKWZ; // well positions
    QStringList YPOD;  // average OD
    QStringList YPJSZ; // calculated value
    QStringList YPJS;  // judgment
    QStringList YPBZ;  // remark
    // Empty when undefined (fewer than two sample rows, or a mean of 0).
    std::optional<double> CVOD;

    int RowCount() const { return static_cast<int>(YPBH.size()); }
    void Clear();
};
