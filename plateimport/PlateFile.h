#pragma once

#include "files/TextEncoding.h"
#include "plateimport/PlateFinder.h"
#include "plateimport/PlateReading.h"
#include "plateimport/TextTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Why a file gave no plate.
enum class PlateFileProblem {
    None,
    CannotOpen,     // the file could not be read (detail holds the system's reason)
    TooLarge,       // far larger than any reader export
    Empty,          // no bytes, or nothing but blanks
    NotText,        // binary data that is neither text nor a workbook
    LegacyWorkbook, // an Excel 97-2003 .xls file
    BadWorkbook,    // a zip container that is not a readable .xlsx workbook
    NoSuchSheet,    // the chosen sheet is not in the workbook
    NoPlate,        // readable, but holds no plate; found says what it holds instead
};

// Everything read from a reader's export file.
struct PlateFileContents
{
    PlateFileProblem problem = PlateFileProblem::None;
    QString detail;               // the system's reason for CannotOpen
    QVector<PlateReading> plates; // in file order; empty when problem is not None
    TableSummary found;           // what a file without a plate holds

    // Workbooks: every sheet name and the one read.
    QStringList sheets;
    QString sheet;

    // Text files: what was detected.
    bool isWorkbook = false;
    TextEncoding encoding = TextEncoding::Utf8;
    CellDelimiter delimiter = CellDelimiter::Tab;
    DecimalMark decimalMark = DecimalMark::Point;

    bool ok() const { return problem == PlateFileProblem::None; }
};

// Reads a text export (UTF-8 with or without mark, UTF-16 with mark, GB18030; TAB, semicolon, comma or blank
// separated; decimal point or comma, all detected) or an .xlsx workbook (the named sheet, or the first when sheet is
// empty). The delimiter chosen is the one under which the most wells are found.
PlateFileContents ReadPlateData(const QByteArray& bytes, const QString& sheet = QString());
PlateFileContents ReadPlateFile(const QString& path, const QString& sheet = QString());

// Which plate to take: one block, or the difference of two (first minus second). Zero-based.
struct BlockChoice
{
    int first = 0;
    int second = -1; // -1: no reference block

    bool IsDifference() const { return second >= 0; }
    bool operator==(const BlockChoice& other) const { return first == other.first && second == other.second; }
};

// "2" or "1-2" with 1-based block numbers, as the user writes them; nothing for any other text.
std::optional<BlockChoice> ParseBlockChoice(const QString& text);

// The chosen plate; nothing when a number is beyond the blocks or both numbers are the same block.
std::optional<PlateReading> ChooseBlock(const QVector<PlateReading>& plates, const BlockChoice& choice);
