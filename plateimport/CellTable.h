#pragma once

#include "plateimport/PlateReading.h"

#include <QStringList>
#include <QVector>

#include <optional>

// The common form of a text file and a workbook sheet: rows from the top, each a list of cell texts from the left.
using CellTable = QVector<QStringList>;

// How the file writes the decimal separator of its numbers; decided once per file.
enum class DecimalMark { Point, Comma };

// A cell as a well's value: a number (with the file's decimal mark; "." is always accepted too), or a reader's
// saturation mark ("OVER", "OVERFLOW", "OVRFLW", "SAT", ">4.000", "*****"). Nothing for any other text.
std::optional<WellReading> ReadCellValue(QStringView cell, DecimalMark mark);

// Comma when more cells read as numbers with a decimal comma ("0,123") than with a decimal point.
DecimalMark DetectDecimalMark(const CellTable& table);
