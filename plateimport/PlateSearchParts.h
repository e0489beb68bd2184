#pragma once

// The pieces the plate search is built from: classified lines, the lines kept behind the current one, and the
// searches for each layout. Used by PlateFinder only.
#include "plateimport/PlateFinder.h"
#include "plateimport/ReaderContext.h"

#include <QString>
#include <QVector>

#include <map>
#include <vector>

constexpr int kPlateRows = PlateReading::kRows;
constexpr int kPlateCols = PlateReading::kCols;

// A run of column numbers 1, 2, … in consecutive cells.
struct ColumnHeader
{
    int start = -1; // index of the cell holding 1
    int count = 0;  // 0: the line is no column header
};

// One line of the table, its cells classified.
struct PlateLine
{
    int number = 0;
    QVector<PlateCell> cells;
    bool cut = false;
    int first = -1; // index of the first and last non-empty cells; -1 for an empty line
    int last = -1;
    int readings = 0;
    int texts = 0;
    int wells = 0;
    int letters = 0;
    int times = 0;
    ColumnHeader header;
    bool familyHeader = false; // a reader family's header line: it names the plate or the read, never a block

    bool IsEmpty() const { return first < 0; }
    const PlateCell& Cell(int index) const;
    // The non-empty cells joined by blanks, at most maxLength characters.
    QString Text(int maxLength) const;
    // A line of numbers and no text: the body of an unlabelled matrix, or a line of a kinetic table.
    bool IsValueLine() const;
};

// The wavelength named in a text ("450 nm", "Wavelength: 630", "波长 450"): "450 nm", or empty.
QString WavelengthIn(const QString& text);
// A block's name from a label cell or a header cell: a wavelength, a whole number from 300 to 1000 taken as one,
// any text with a letter; never another number.
QString LabelOf(const PlateCell& cell);
// Whether a header text names a time column ("Time", "Time [s]", "时间").
bool NamesTime(QStringView text);

// Shared by the layout searches: the lines kept behind the current one, the blocks and unread tables found.
class SearchContext final
{
public:
    SearchContext(DecimalMark mark, bool aligned);

    const DecimalMark mark;
    const bool aligned;

    // Fills the next line in place (its storage is reused) and returns it.
    PlateLine& Next(int number, const QStringView* cells, int count, bool cut);
    // The line `back` lines before the current one (0: the current one); an empty line beyond what is kept.
    const PlateLine& Back(int back) const;
    int LastNumber() const { return m_lastNumber; }
    // What the header lines above the current line said about the blocks that follow.
    const ReaderContext& Reader() const { return m_reader; }

    // The name of a block that begins on the current line, from the few lines above it (not above the previous
    // block): a wavelength written there, else the nearest line of text.
    QString TitleAbove(int skipBack = 0) const;

    // A block found by a search, its identity from the header lines where it began; priority settles blocks that
    // share lines (lower wins).
    void AddPlate(PlateReading plate, int lastLine, int priority);
    void AddUnread(UnreadTable table);
    bool Full() const { return m_full; }

    int NextKineticRead() { return ++m_kineticReads; }
    void RestartKinetic() { m_kineticReads = 0; }

    PlateSearch Finish();

private:
    struct Candidate
    {
        PlateReading plate;
        int lastLine = 0;
        int priority = 0;
    };

    void Summarize(const PlateLine& line);

    ReaderContext m_reader;
    std::vector<PlateLine> m_ring;
    int m_head = -1;
    int m_lastNumber = 0;
    int m_floor = 0; // the last line of the latest block: titles are not taken from above it
    int m_kineticReads = 0;
    bool m_full = false;
    std::vector<Candidate> m_candidates;
    QVector<UnreadTable> m_unread;
    int m_unreadCount = 0;
    int m_weakestWeight = 0; // of the unread tables kept, once their room is full
    PlateLine m_empty;
    TableSummary m_summary;
    int m_run = 0;
    int m_runWidth = 0;
};

// A search for one family of layouts, fed every line.
class TableSearch
{
public:
    virtual ~TableSearch() = default;
    virtual void Feed(const PlateLine& line, SearchContext& context) = 0;
    // The end of the table: whatever is open is settled.
    virtual void Finish(SearchContext& context) = 0;
};

std::unique_ptr<TableSearch> MakeLabelledMatrixSearch();
std::unique_ptr<TableSearch> MakeBareMatrixSearch();
std::unique_ptr<TableSearch> MakeWellListSearch();
std::unique_ptr<TableSearch> MakeWellRowSearch();
