#pragma once

#include "plateimport/PlateReading.h"

#include <QStringView>

#include <optional>

// How a file writes the decimal separator of its numbers; decided once per file.
enum class DecimalMark { Point, Comma };

// What one cell of a table is to the plate search.
enum class CellKind : unsigned char {
    Empty,
    Number,    // a decimal number in the file's decimal mark ("." is always accepted too)
    Overflow,  // a reader's saturation or range mark
    Failed,    // a reader's word for a well it could not read
    Well,      // a well name: "A1", "a01", "P24", "AF48"
    RowLetter, // a row label alone: "A" .. "Z", "AA" .. "AF"
    Time,      // a time of day or a run time: "10:15", "0:00:30", "01:02:03.5"
    Text,      // anything else
};

// One cell, classified. text is the cell's text without its outer blanks and stays valid as long as the text it was
// cut from.
struct PlateCell
{
    CellKind kind = CellKind::Empty;
    unsigned char row = 0; // Well and RowLetter: 0-based row (A = 0, AF = 31)
    unsigned char col = 0; // Well: 0-based column
    double value = 0;      // Number
    QStringView text;

    bool IsReading() const
    {
        return kind == CellKind::Number || kind == CellKind::Overflow || kind == CellKind::Failed;
    }
    // A whole number written without a decimal separator, e.g. a column number.
    bool IsInteger(int expected) const;
    PlateWell Reading() const;
};

PlateCell ClassifyCell(QStringView text, DecimalMark mark);

// A cell as a well's value: a number, or a reader's status word in any letter case (saturation: "OVER", "OVERFLOW",
// "OVRFLW", "SAT", "Range?", "Out of range", ">4.000", "*****"; no reading: "Missed", "Error", "Invalid", "N/A",
// "#N/A", "<0.010", "?????"; masked by the user: "*0.356*", "Masked"). Nothing for any other text.
std::optional<PlateWell> ReadCellValue(QStringView cell, DecimalMark mark);

// Digits with exactly one separator between them (a leading sign allowed, at least one digit after the separator).
bool HasDecimalForm(QStringView text, QChar separator);

// Whether the cell reads as a number with either decimal mark: for choosing how a text file is split before its
// decimal mark is known.
bool LooksNumeric(QStringView text);
