#pragma once

#include <QString>
#include <QStringList>

#include <array>

// What a plate file says about one well.
struct PlateWell
{
    enum class State {
        Missing,  // the file has no value for the well: writing leaves the grid's value as it is
        Value,    // a measured OD
        Overflow, // the reader marked the well as saturated ("OVER", ">4.000", "*****", "Range?"): no usable OD
        Failed,   // the reader says it has no reading ("Missed", "Error", "#N/A", "<0.010"): no usable OD
    };

    State state = State::Missing;
    double od = 0; // meaningful for Value only

    bool operator==(const PlateWell& other) const { return state == other.state && od == other.od; }
};

// One plate of absorbances found in a file: a block of a plate matrix, one line of a row-group matrix, one value
// column of a well list or one line of a table with a column per well.
struct PlateReading
{
    static constexpr int kRows = 8;
    static constexpr int kCols = 12;

    QString title; // what the file says about the block ("450 nm", "Blank 450"), or empty
    int line = 0;  // the line (or sheet row) where the block begins, 1-based
    int read = 0;  // a kinetic run's read number (1-based) and time as written; 0 for an endpoint block
    QString readTime;
    int groupLine = 0; // row-group matrices: which line of each row's group (0: the one with the row label)

    const PlateWell& At(int row, int col) const { return m_wells[static_cast<size_t>(row * kCols + col)]; }
    PlateWell& At(int row, int col) { return m_wells[static_cast<size_t>(row * kCols + col)]; }

    int CountOf(PlateWell::State state) const;
    // Well names ("A1", "H12") of the wells in the given state, in plate order (column by column).
    QStringList WellsIn(PlateWell::State state) const;

private:
    std::array<PlateWell, kRows * kCols> m_wells{};
};

// The dual-wavelength correction: measured minus reference, well by well. A well missing from either block is
// missing; one without a reading in either has none in the result; one saturated in either is saturated in the
// result (its difference is unknown).
PlateReading DifferenceOf(const PlateReading& measured, const PlateReading& reference);
