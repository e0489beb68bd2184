#pragma once

#include "plateimport/PlateCell.h"
#include "plateimport/PlateReading.h"

#include <QString>
#include <QStringView>
#include <QVector>

#include <memory>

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

// A table of the file that looks like plate data but is not read, and why.
struct UnreadTable
{
    enum class Reason {
        OtherSize, // a whole plate of another size, or a block of another shape: rows × cols
        BadCell,   // a cell where a reading belongs holds something else (found)
        NextRow,   // the rows stop before the plate is complete: expected names the missing row
        RowWidth,  // a row holds another number of readings than the others (cols expected, found counted)
        RowLines,  // a row of a row-group matrix has another number of lines than row A (cols: row A's count)
        NoData,    // a line of well names with no line of readings under it
    };
    enum class Layout { Matrix, WellList, WellRow, Kinetic };

    Reason reason = Reason::OtherSize;
    Layout layout = Layout::Matrix;
    int line = 0;      // where recognition stopped: 1-based line (sheet row)
    int cell = 0;      // and 1-based cell (sheet column); 0 for the line as a whole
    int firstLine = 0; // the lines the table spans
    int lastLine = 0;
    QString found;      // the text that stopped it, cut short; empty for an empty line or the end of the file
    bool atEnd = false; // recognition stopped at the end of the file
    QString expected;   // NextRow: the row letter expected; RowLines: the row letter that differs
    int rows = 0;       // OtherSize: the size found; else how many plate rows were read
    int cols = 0;       // OtherSize: the size found; RowWidth: readings expected; RowLines: row A's lines
    int count = 0;      // RowWidth: readings found; RowLines: lines found
    int weight = 0;     // how much of a plate it held (readings in place): the strongest explains a refusal
};

// Everything the search found.
struct PlateSearch
{
    QVector<PlateReading> plates; // in file order
    QVector<UnreadTable> unread;  // in file order, the first kMaxUnreadKept of unreadCount
    int unreadCount = 0;
    bool tooManyBlocks = false; // more than kMaxBlocks blocks: none is kept
    TableSummary summary;

    static constexpr int kMaxBlocks = 5000;
    static constexpr int kMaxUnreadKept = 20;

    // The unread table that best explains why the file gave no plate; nullptr when none held enough of a plate to
    // be worth naming.
    const UnreadTable* Strongest() const;
};

// Whether rows × cols is the shape of a microplate (6 to 1536 wells).
bool IsPlateShape(int rows, int cols);

class SearchContext;
class TableSearch;

// Finds the plates of a table fed to it line by line, in one pass, keeping only a few lines back. The layouts:
// - plate matrices: rows labelled A..H (a leading temperature or time cell before row A's label, a 13th value or a
//   text label after the 12 values, and a column header 1..12 above are all allowed), or eight unlabelled rows of 12
//   values (row A may carry a leading temperature or time cell);
// - row-group matrices: under each row label, extra lines of the same row (blank-corrected values, concentrations);
//   each line of the group gives a block, named by the label at its end where the file has one;
// - well lists: a well name ("A1", "a01") and its values in the cells before or after it, one block per value
//   column, named by the column's header; a well that comes again starts a new list;
// - tables with a column per well (a header line "A1 … H12"), one block per line under it;
// - kinetic tables (a time column before the wells, or a time cell before each matrix): each read is a block named
//   "read N (time)".
// Plates of another size (384 wells and others) and tables that stop part way are not read; they are reported.
// Cells may be given as positions (TAB, semicolon or comma files and sheets: an empty cell keeps its place) or as
// blank-separated words (aligned false).
class PlateFinder final
{
public:
    // Cells beyond this many in one line are not looked at; the line counts as cut.
    static constexpr int kMaxLineCells = 4096;
    // How many lines the caller keeps readable behind the current one (the cells given stay valid that long).
    static constexpr int kKeptLines = 8;

    PlateFinder(DecimalMark mark, bool aligned);
    ~PlateFinder();
    PlateFinder(const PlateFinder&) = delete;
    PlateFinder& operator=(const PlateFinder&) = delete;

    // The next line: its 1-based number (a gap in numbers stands for empty lines) and its cells. The views must stay
    // valid until kKeptLines more lines have been added.
    void AddLine(int number, const QStringView* cells, int count, bool cut);
    PlateSearch Finish();

private:
    std::unique_ptr<SearchContext> m_context;
    std::vector<std::unique_ptr<TableSearch>> m_searches;
};
