#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// A well of the 96-well plate: row 0..7 is A..H, column 0..11 is 1..12. Everything that names a well to the user
// (messages, reports, plate files) names it through Name().
struct Well
{
    static constexpr int kRows = 8;
    static constexpr int kCols = 12;

    int row = 0;
    int col = 0;

    // "A1" .. "H12".
    QString Name() const;
    // Appends Name() without a string of its own, for long lists of wells.
    void AppendNameTo(QString& text) const;
    // The well a name gives: a capital row letter A..H and a column 1..12 without leading zeros; nothing otherwise.
    static std::optional<Well> FromName(QStringView name);

    bool operator==(const Well& other) const { return row == other.row && col == other.col; }
    bool operator!=(const Well& other) const { return !(*this == other); }
};
