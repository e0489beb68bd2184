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
        Failed,   // no usable reading: the reader says so ("Missed", "Error", "#N/A", "<0.010") or the user masked the
                  // well in the reader's software ("*0.356*", "Masked")
    };

    State state = State::Missing;
    double od = 0; // meaningful for Value only

    bool operator==(const PlateWell& other) const { return state == other.state && od == other.od; }
};

// What the numbers of a block are. Only the first four are absorbances; the others are listed but never taken as ODs.
enum class BlockKind : unsigned char {
    Absorbance,     // absorbances, the file says no more
    RawAbsorbance,  // absorbances the file calls raw
    BlankCorrected, // absorbances the reader's software corrected (blank or background subtracted)
    Reduced,        // absorbances the reader's software computed from others (a wavelength difference, a reduction)
    Computed,       // a quantity computed from absorbances: concentrations, dilution factors, ratios, statistics
    Fluorescence,
    Luminescence,
    Time,
    Temperature,
    Layout, // the plate's layout: well types, sample labels
    Index,  // a counting column of the file: plate, repeat or cycle numbers
};

bool IsAbsorbance(BlockKind kind);
// Absorbances changed by the reader's software: taken only when chosen, and the import says so.
bool IsCorrectedAbsorbance(BlockKind kind);

// Where a block stands: which plate of the file, which wavelength or filter, and what its numbers are.
struct BlockIdentity
{
    QString plate;      // the plate's name or number as the file writes it ("Plate02", "Plate 2"), or empty
    QString wavelength; // "450 nm", or a filter pair "485/530"; empty when the file does not say
    BlockKind kind = BlockKind::Absorbance;
};

// One plate of absorbances found in a file: a block of a plate matrix, one line of a row-group matrix, one value
// column of a well list or one line of a table with a column per well.
struct PlateReading
{
    static constexpr int kRows = 8;
    static constexpr int kCols = 12;

    QString title; // what the file says about the block ("450 nm", "Blank 450"), or empty
    BlockIdentity identity;
    QString name; // the block's name in lists, unique in its file (see NameBlocks); empty until named
    int line = 0; // the line (or sheet row) where the block begins, 1-based
    int read = 0; // a kinetic run's read number (1-based) and time as written; 0 for an endpoint block
    QString readTime;
    int groupLine = 0; // row-group matrices: which line of each row's group (0: the one with the row label)

    const PlateWell& At(int row, int col) const { return m_wells[static_cast<size_t>(row * kCols + col)]; }
    PlateWell& At(int row, int col) { return m_wells[static_cast<size_t>(row * kCols + col)]; }

    // Wells whose value no absorbance reader can report (below kLowestOd or above kHighestOd).
    static constexpr double kLowestOd = -0.5;
    static constexpr double kHighestOd = 10.0;
    QStringList WellsOutsideAbsorbanceRange() const;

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
