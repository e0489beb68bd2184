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
    CannotOpen,       // the file could not be read (detail holds the system's reason)
    NotRegularFile,   // a folder, a pipe or a device: only regular files are read, so nothing can block
    TooLarge,         // far larger than any reader export
    Empty,            // no bytes, or nothing but blanks
    NotText,          // binary data that is neither text nor a workbook
    LegacyWorkbook,   // an Excel 97-2003 .xls file
    BadWorkbook,      // a zip container that is not a readable .xlsx workbook
    WorkbookTooLarge, // a part of the workbook inflates beyond what a reader export can hold (a zip bomb)
    NoSuchSheet,      // the chosen sheet is not in the workbook (sheets lists those it has)
    NoPlate,          // readable, but holds no 96-well plate; search says what it holds instead
    OtherPlateSize,   // holds a whole plate of another size (search.Strongest() names it) and no 96-well plate
    TooManyBlocks,    // more blocks than anyone can choose from
};

// Everything read from a reader's export file.
struct PlateFileContents
{
    PlateFileProblem problem = PlateFileProblem::None;
    QString detail;               // the system's reason for CannotOpen
    QVector<PlateReading> plates; // in file order; empty when problem is not None
    PlateSearch search;           // what the search found besides the plates (tables not read, a summary)

    // Workbooks: every sheet name and the one read (or asked for).
    QStringList sheets;
    QString sheet;

    // Text files: what was detected.
    bool isWorkbook = false;
    TextEncoding encoding = TextEncoding::Utf8;
    CellDelimiter delimiter = CellDelimiter::Tab;
    DecimalMark decimalMark = DecimalMark::Point;

    bool ok() const { return problem == PlateFileProblem::None; }
    // Tables near the plates that were not read, worth telling the user about.
    bool HasUnreadTables() const;
};

// Reader exports are a few kilobytes; a kinetic run of many reads a few megabytes.
constexpr qint64 kMaxPlateFileSize = 16 * 1024 * 1024;

// The bytes of a file the user chose to import (a reader's export, a sample list): regular files only, so that a
// pipe or a device can neither block the program nor feed it without end, and at most kMaxPlateFileSize bytes.
// problem is None, NotRegularFile, TooLarge or CannotOpen (detail holds the system's reason).
struct ImportFileBytes
{
    PlateFileProblem problem = PlateFileProblem::None;
    QString detail;
    QByteArray bytes;
};
ImportFileBytes ReadImportFile(const QString& path);

// Reads a text export (UTF-8 with or without mark, UTF-16 with or without mark, GB18030; TAB, semicolon, comma or
// blank separated; decimal point or comma, all detected) or an .xlsx workbook (the named sheet, or the first when
// sheet is empty), in time and memory proportional to the file.
PlateFileContents ReadPlateData(const QByteArray& bytes, const QString& sheet = QString());
// The same from a file; only regular files are opened.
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

// The blocks a user means by --block: "2" or "1-2" as ParseBlockChoice reads them, the words of one block's name
// ("Plate02 450", see FindBlock), or two such texts with " - " between them for a difference. Nothing when a text
// fits no block or several; candidates then holds the 0-based indexes of those that fit.
std::optional<BlockChoice> FindBlockChoice(const QVector<PlateReading>& plates, const QString& text,
                                           QVector<int>& candidates);

// The chosen plate; nothing when a number is beyond the blocks or both numbers are the same block.
std::optional<PlateReading> ChooseBlock(const QVector<PlateReading>& plates, const BlockChoice& choice);
