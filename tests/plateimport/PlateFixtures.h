#pragma once

#include "files/TextEncoding.h"
#include "plateimport/PlateCell.h"
#include "plateimport/TextTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// Plates written the way readers' software exports them, for the import tests and the benchmark.

// The OD the fixtures give a well: row A..H adds 0.1 .. 0.8, column 1..12 adds 0.001 .. 0.012 (A1 0.101, H12 0.812),
// so a well that lands in the wrong place shows.
double FixtureOd(int row, int col);

// How a plate is laid out in a text export.
enum class FixtureLayout {
    LabelledMatrix, // instrument lines, "<>" and 1..12 header, rows "A ..." to "H ...", a footer
    RowLabelMatrix, // rows "A ..." to "H ..." without a column header
    BareMatrix,     // 8 rows of 12 numbers under a few header lines
    WellList,       // "Well;OD" header, then "A1;0.101" in plate order
    PaddedWellList, // no header, wells written "A01"
};

struct FixtureFormat
{
    FixtureLayout layout = FixtureLayout::LabelledMatrix;
    CellDelimiter delimiter = CellDelimiter::Tab;
    DecimalMark decimalMark = DecimalMark::Point;
};

// The text of one plate export (lines end with CR LF). The header lines carry a Chinese instrument name and
// "450 nm", so a wrong decoding or a lost title shows; the wells hold FixtureOd with three decimals.
QString FixturePlateText(const FixtureFormat& format);

// The rows of a matrix export in the given format, with a wavelength line above: for files of several blocks.
QStringList FixtureMatrixLines(const FixtureFormat& format, const QString& wavelength, double offset);

// Exports of the readers' families as their manuals show them, TAB-separated, the wells holding FixtureOd raised by
// the offset given:
// a labelled 8 × 12 matrix under a column header whose corner cell is given ("<>" in Tecan's files);
QStringList FixtureTabMatrix(double offset, const QString& corner = QStringLiteral("<>"));
// a SoftMax plate section of the wavelengths given ("450 570 630"), their grids side by side (the second raised by
// 0.1, the third by 0.2), row A led by the temperature (or "NaN"), between its "Plate:" line and "~End";
QStringList FixtureSoftMaxPlate(const QString& plate, const QString& wavelengths, const QString& temperature);
// a Gen5 plate of row groups: raw at 450 nm (A3 masked), blank-corrected (raised by -0.05) and a concentration
// (raised by 20), each line labelled at its end;
QStringList FixtureGen5Groups();
QStringList FixtureConcat(std::initializer_list<QStringList> parts);
