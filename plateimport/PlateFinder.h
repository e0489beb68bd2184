#pragma once

#include "plateimport/CellTable.h"
#include "plateimport/PlateReading.h"

#include <QVector>

// Finds the plates of a table, in the order they appear:
// - plate matrices: 8 consecutive rows of 12 values, either all labelled A..H in that order in their first cell
//   (a 13th value, a wavelength column some readers add, is ignored; a row I below makes it a 384-well plate, which
//   is not read) or all without a label and with exactly 12 values; a column header row 1..12 above them is
//   optional, and any other rows around them are ignored;
// - well lists: consecutive rows that begin with a well name ("A1", "a01") followed by values. Each value column
//   of the first row gives one plate, so a list with a 450 nm and a 630 nm column gives two. A well that comes again
//   starts a new list. A list of fewer than 8 wells is not a plate (a stray "A1 0.5" in a header).
// Each plate's title comes from the rows just above it or the list's header row: a wavelength ("450 nm") when one
// is written there, otherwise the nearest line of text.
QVector<PlateReading> FindPlates(const CellTable& table, DecimalMark mark);

// What a table holds instead of a plate, for the message that tells the user what was found.
struct TableSummary
{
    int lines = 0;           // rows that are not empty
    int longestValueRun = 0; // most consecutive rows that each hold at least two values
    int widestValueRow = 0;  // most values in one row of that run
    int wellRows = 0;        // rows that begin with a well name

    bool operator==(const TableSummary& other) const
    {
        return lines == other.lines && longestValueRun == other.longestValueRun &&
               widestValueRow == other.widestValueRow && wellRows == other.wellRows;
    }
};

TableSummary SummarizeTable(const CellTable& table, DecimalMark mark);
