#pragma once

#include <QString>
#include <QStringList>

#include <array>

// What a plate file says about one well.
enum class WellState {
    Missing,  // the file has no value for the well: writing leaves the grid's value as it is
    Value,    // a measured OD
    Overflow, // the reader marked the well as saturated ("OVER", ">4.000", "*****"): no usable OD
};

struct WellReading
{
    WellState state = WellState::Missing;
    double od = 0; // meaningful for Value only

    bool operator==(const WellReading& other) const { return state == other.state && od == other.od; }
};

// One plate of absorbances found in a file: a block of a plate matrix or one value column of a well list.
struct PlateReading
{
    static constexpr int kRows = 8;
    static constexpr int kCols = 12;

    QString title; // what the file says about the block ("450 nm", "Plate 2"), or empty

    const WellReading& At(int row, int col) const { return m_wells[static_cast<size_t>(row * kCols + col)]; }
    WellReading& At(int row, int col) { return m_wells[static_cast<size_t>(row * kCols + col)]; }

    int CountOf(WellState state) const;
    // Well names ("A1", "H12") of the wells in the given state, in plate order (column by column).
    QStringList WellsIn(WellState state) const;

private:
    std::array<WellReading, kRows * kCols> m_wells{};
};

// The dual-wavelength correction: measured minus reference, well by well. A well saturated in either block is
// saturated in the result (its difference is unknown); a well missing from either is missing.
PlateReading DifferenceOf(const PlateReading& measured, const PlateReading& reference);

// The name of a well: row 0..7 and column 0..11 give "A1" .. "H12".
QString WellName(int row, int col);
