// Tables that name each well: well lists (one line per well) and tables with a column per well (one line per block).
#include "plateimport/BlockTexts.h"
#include "plateimport/PlateSearchParts.h"

#include <bitset>
#include <optional>

namespace {

constexpr int kMinListWells = 8; // fewer is a stray "A1 0.5" in a header, not a plate
// A header line must name at least this many wells before the lines below it are read as readings
// for them.
constexpr int kMinRowWells = 8;
constexpr int kMaxHeaderLines = 3; // above a well list: a header, and the cycle, time and temperature lines
// Cell text copied into a report is cut to this many characters.
constexpr int kMaxFoundLength = 40;

// Handed to AddPlate with each block, one value for each of the two searches here.
enum Priority { kWellRowPriority = 0, kWellListPriority = 1 };

using WellSet = std::bitset<32 * 48>;

// The bit of a well in WellSet, 48 bits per row, so each well of a 32 × 48 plate has its own bit:
// row 2, column 5 gives 2 * 48 + 5 = 101.
int WellIndex(const PlateCell& cell)
{
    return cell.row * 48 + cell.col;
}

// Whether the well lies on the kPlateRows × kPlateCols grid that blocks are built on.
bool InPlate(const PlateCell& cell)
{
    return cell.row < kPlateRows && cell.col < kPlateCols;
}

// The smallest microplate that holds a well beyond the 96-well plate.
std::pair<int, int> PlateAround(int maxRow, int maxCol)
{
    // Takes 0-based maxima: row 10, column 5 fits 16 × 24, while any row of 16 or more, or any
    // column of 24 or more, gives 32 × 48.
    if (maxRow < 16 && maxCol < 24)
        return {16, 24};
    return {32, 48};
}

// "30" under "Time [s]" reads "30 s".
QString TimeText(const PlateCell& cell, QStringView header)
{
    QString text = cell.text.toString();
    // Only a plain number takes a unit, since a cell already read as a time keeps its own text;
    // "[s]" is matched exactly, minutes in any letter case.
    if (cell.kind == CellKind::Number) {
        if (header.contains(QLatin1String("[s]")) || header.contains(QLatin1String("(s)")))
            text += QStringLiteral(" s");
        else if (header.contains(QLatin1String("[min]"), Qt::CaseInsensitive) ||
                 header.contains(QLatin1String("(min)"), Qt::CaseInsensitive))
            text += QStringLiteral(" min");
    }
    return text;
}

// Reports a cell that is neither empty nor a reading. The cell number is 1-based, and the weight
// comes from the caller: the lines read so far for a list, the header's wells for a row table.
UnreadTable BadCell(const PlateLine& line, int index, UnreadTable::Layout layout, int firstLine, int weight)
{
    UnreadTable table;
    table.reason = UnreadTable::Reason::BadCell;
    table.layout = layout;
    table.line = line.number;
    table.cell = index + 1;
    table.found = line.Cell(index).text.left(kMaxFoundLength).toString();
    table.firstLine = firstLine;
    table.lastLine = line.number;
    table.weight = weight;
    return table;
}

// Reads lists with one well per line, a well-name cell with one or more value columns beside it,
// each value column becoming one block. Lines gather in m_open until one no longer continues the
// list, and Close then checks the count and plate size before any block is built.
class WellListSearch final : public TableSearch
{
public:
    void Feed(const PlateLine& line, SearchContext& context) override
    {
        if (m_skipping >= 0) {
            // The rest of a list that broke is not read as a list of its own.
            if (WellAt(line, m_skipping))
                return;
            // The first line without a well in that cell ends the skipping and may start a new
            // list.
            m_skipping = -1;
        }
        // A line that does not continue the open list closes it and is then tried as the start of
        // another.
        if (m_open) {
            if (Continue(line, context))
                return;
            Close(context);
        }
        Start(line, context);
    }

    void Finish(SearchContext& context) override
    {
        if (m_open)
            Close(context);
    }

private:
    struct List
    {
        int firstLine = 0;
        int lastLine = 0;
        int well = 0;            // index of the well-name cell
        std::vector<int> values; // indexes of the value columns
        struct Column
        {
            QString label; // the column's name in the header line above the list, or empty
            int read = 0;  // a kinetic read, with its time
            QString readTime;
            bool counting = true; // the column still counts 1, 2, 3, …: a line number, not a reading
        };
        std::vector<Column> columns;
        QString above; // the name of the list from the lines above it
        BlockIdentity identity;
        int blockLine = 0; // where its blocks begin: the header line, or the first well's
        // What each line says, gathered until the list is known to be a plate: the well (row * 12 + column, or
        // -1 beyond the 96-well plate) and one reading per value column.
        std::vector<int> lineWells;
        std::vector<PlateWell> readings;
        WellSet seen;
        int count = 0;
        int outside = 0; // wells beyond the 96-well plate
        int maxRow = 0;
        int maxCol = 0;
    };

    static bool WellAt(const PlateLine& line, int index) { return line.Cell(index).kind == CellKind::Well; }

    void Start(const PlateLine& line, SearchContext& context)
    {
        // Cut lines and lines without a well never start a list.
        if (line.wells == 0 || line.cut)
            return;
        List list;
        list.firstLine = line.number;
        list.well = -1;
        for (int i = line.first; i <= line.last && list.well < 0; ++i)
            if (line.cells[i].kind == CellKind::Well)
                list.well = i;
        for (int i = line.first; i <= line.last; ++i)
            if (i != list.well && line.cells[i].IsReading())
                list.values.push_back(i);
        // A well with no reading beside it starts nothing.
        if (list.values.empty())
            return;
        list.columns.resize(list.values.size());
        Name(list, context);
        // Add works through m_open, so the list is stored first; a bad cell in the first line
        // drops it again and skips the lines that follow in the same well cell.
        m_open = std::move(list);
        if (!Add(line, context))
            m_open.reset();
    }

    bool Continue(const PlateLine& line, SearchContext& context)
    {
        List& list = *m_open;
        // The list goes on while the same cell holds a well not yet seen; a repeated well ends it,
        // and Feed then tries that line as a new start.
        if (!WellAt(line, list.well) || line.cut)
            return false;
        if (list.seen.test(static_cast<size_t>(WellIndex(line.cells[list.well]))))
            return false;
        Add(line, context);
        return true;
    }

    bool Add(const PlateLine& line, SearchContext& context)
    {
        List& list = *m_open;
        const PlateCell& well = line.cells[list.well];
        for (size_t i = 0; i < list.values.size(); ++i) {
            const PlateCell& cell = line.Cell(list.values[i]);
            // Empty cells are allowed as wells without a value. Any other non-reading text ends
            // the list with a report weighted by the lines read so far.
            if (cell.kind != CellKind::Empty && !cell.IsReading()) {
                context.AddUnread(BadCell(line, list.values[i], Layout(list), list.firstLine, list.count));
                m_skipping = list.well;
                m_open.reset();
                return false;
            }
        }
        ++list.count;
        list.lastLine = line.number;
        list.seen.set(static_cast<size_t>(WellIndex(well)));
        if (!InPlate(well)) {
            ++list.outside;
            list.maxRow = std::max<int>(list.maxRow, well.row);
            list.maxCol = std::max<int>(list.maxCol, well.col);
        }
        // A well off the 96-well grid is stored as -1; Close then refuses the whole list because
        // outside is above zero, so -1 never reaches plate.At.
        list.lineWells.push_back(InPlate(well) ? well.row * kPlateCols + well.col : -1);
        for (size_t i = 0; i < list.values.size(); ++i) {
            const PlateCell& cell = line.Cell(list.values[i]);
            // A column keeps counting only while IsInteger accepts each of its cells against the
            // running line count; one miss clears the flag for good.
            list.columns[i].counting = list.columns[i].counting && cell.IsInteger(list.count);
            // Readings are stored line by line, one per value column, so line l of column i sits
            // at l * columns + i.
            list.readings.push_back(cell.Reading());
        }
        return true;
    }

    static UnreadTable::Layout Layout(const List& list)
    {
        // A list is kinetic when Name found a time for its first column.
        return !list.columns.empty() && list.columns.front().read > 0 ? UnreadTable::Layout::Kinetic
                                                                      : UnreadTable::Layout::WellList;
    }

    // Names each value column: from a header line right above the list (a wavelength, a text), and as a kinetic
    // read where a line above names times.
    void Name(List& list, SearchContext& context)
    {
        const PlateLine& header = context.Back(1);
        // The line above is a header when it holds texts or times but no wells, and, among
        // blank-separated words, ends where the first well line ends, so its words stand over the
        // value columns.
        const bool hasHeader = !header.IsEmpty() && header.wells == 0 && (header.texts > 0 || header.times > 0) &&
                               (context.aligned || header.last == context.Back(0).last);
        const QString above = context.TitleAbove(hasHeader ? 1 : 0);
        const PlateLine* times = nullptr;
        // Up to kMaxHeaderLines lines above are searched for a times line, stopping at an empty
        // line or one with wells; its first cell must name time, as in "Time [s]" over 0, 30, 60.
        for (int back = 1; back <= kMaxHeaderLines; ++back) {
            const PlateLine& candidate = context.Back(back);
            if (candidate.IsEmpty() || candidate.wells > 0)
                break;
            const PlateCell& first = candidate.cells[candidate.first];
            if (first.kind == CellKind::Text && NamesTime(first.text) &&
                (context.aligned || candidate.last == context.Back(0).last)) {
                times = &candidate;
                break;
            }
        }
        list.blockLine = hasHeader ? header.number : context.Back(0).number;
        for (size_t i = 0; i < list.values.size(); ++i) {
            auto& column = list.columns[i];
            if (hasHeader)
                column.label = LabelOf(header.Cell(list.values[i]));
            if (times) {
                const PlateCell& time = times->Cell(list.values[i]);
                if (time.kind == CellKind::Number || time.kind == CellKind::Time) {
                    // Every column with a number or time below it gets read i + 1 in column order;
                    // Close renumbers the columns it keeps.
                    column.read = static_cast<int>(i) + 1;
                    column.readTime = TimeText(time, times->cells[times->first].text);
                }
            }
        }
        list.above = above;
        // The identity is taken as the reader holds it when the list starts.
        list.identity = context.Reader().Current();
        if (hasHeader)
            list.firstLine = header.number;
    }

    void Close(SearchContext& context)
    {
        List list = std::move(*m_open);
        m_open.reset();
        // Fewer than kMinListWells lines is reported as a list of another size, weighted by its
        // line count.
        if (list.count < kMinListWells) {
            UnreadTable table;
            table.reason = UnreadTable::Reason::OtherSize;
            table.layout = UnreadTable::Layout::WellList;
            table.firstLine = table.line = list.firstLine;
            table.lastLine = list.lastLine;
            table.rows = list.count;
            table.weight = list.count;
            context.AddUnread(std::move(table));
            return;
        }
        // Any well off the 96-well plate rejects the whole list, reporting the smallest plate that
        // holds the largest row and column seen.
        if (list.outside > 0) {
            UnreadTable table;
            table.reason = UnreadTable::Reason::OtherSize;
            table.layout = Layout(list);
            table.firstLine = table.line = list.firstLine;
            table.lastLine = list.lastLine;
            std::tie(table.rows, table.cols) = PlateAround(list.maxRow, list.maxCol);
            table.weight = list.count;
            context.AddUnread(std::move(table));
            return;
        }
        // A column that counts 1, 2, 3 … numbers the lines; it holds no absorbances.
        std::vector<size_t> kept;
        // A lone column is kept even when it counts, since the list then has nothing else.
        for (size_t i = 0; i < list.columns.size(); ++i)
            if (!list.columns[i].counting || list.columns.size() == 1)
                kept.push_back(i);
        int read = 0;
        for (size_t i : kept) {
            const auto& column = list.columns[i];
            PlateReading plate;
            plate.line = list.blockLine;
            plate.identity = list.identity;
            // A lone column is named by its header only where that names a wavelength or something other than an
            // absorbance ("OD" says nothing).
            const std::optional<BlockKind> kind = KindNamedBy(column.label);
            // With two or more kept columns each takes its header label. A lone column under "OD"
            // has no wavelength and an absorbance kind, so its title falls back to the name found
            // above the list.
            if (kept.size() > 1 || !WavelengthIn(column.label).isEmpty() || (kind && !IsAbsorbance(*kind)))
                plate.title = column.label;
            if (plate.title.isEmpty() && kept.size() == 1)
                plate.title = list.above;
            if (column.read > 0) {
                // Reads are numbered among kept kinetic columns only: when column 1 counts lines
                // and is dropped, columns 2 and 3 become reads 1 and 2.
                plate.read = ++read;
                plate.readTime = column.readTime;
            }
            for (size_t line = 0; line < list.lineWells.size(); ++line) {
                const int well = list.lineWells[line];
                // lineWells holds row * kPlateCols + column, so division and remainder by
                // kPlateCols give the well back.
                plate.At(well / kPlateCols, well % kPlateCols) = list.readings[line * list.columns.size() + i];
            }
            // Every block of the list is handed on with the list's last line.
            context.AddPlate(std::move(plate), list.lastLine, kWellListPriority);
        }
    }

    std::optional<List> m_open;
    int m_skipping = -1;
};

// Reads tables whose header line names a well in each column, each later line of readings becoming
// one block. A time in front of the wells makes the line a kinetic read, and a text names the
// block.
class WellRowSearch final : public TableSearch
{
public:
    void Feed(const PlateLine& line, SearchContext& context) override
    {
        if (m_table) {
            if (Continue(line, context))
                return;
            Close(context);
        }
        Start(line, context);
    }

    void Finish(SearchContext& context) override
    {
        if (m_table)
            Close(context);
    }

private:
    struct Column
    {
        int index = 0;
        PlateCell well;
    };

    struct Table
    {
        int headerLine = 0;
        int lastLine = 0;
        std::vector<Column> wells;
        int lead = 0;      // blank-separated words: how many come before the wells in the header
        int timeCell = -1; // the header's time column, if any
        QString timeHeader;
        QString title;
        BlockIdentity identity;
        int lines = 0;
        bool outside = false;
        int maxRow = 0;
        int maxCol = 0;
        bool broken = false;
    };

    void Start(const PlateLine& line, SearchContext& context)
    {
        // A header needs at least kMinRowWells wells, and wells must make up half or more of its
        // readings, texts and wells: 8 wells with 8 texts pass, 8 wells with 9 texts do not.
        if (line.wells < kMinRowWells || line.wells * 2 < line.readings + line.texts + line.wells || line.cut)
            return;
        Table table;
        table.headerLine = table.lastLine = line.number;
        WellSet seen;
        for (int i = line.first; i <= line.last; ++i) {
            const PlateCell& cell = line.cells[i];
            if (cell.kind == CellKind::Well) {
                // A well named twice means the line is no header.
                if (seen.test(static_cast<size_t>(WellIndex(cell))))
                    return;
                seen.set(static_cast<size_t>(WellIndex(cell)));
                table.wells.push_back({i, cell});
                if (!InPlate(cell)) {
                    table.outside = true;
                    table.maxRow = std::max<int>(table.maxRow, cell.row);
                    table.maxCol = std::max<int>(table.maxCol, cell.col);
                }
            } else if (cell.kind == CellKind::Text && table.wells.empty() && NamesTime(cell.text) &&
                       table.timeCell < 0) {
                // Only the first time-naming text in front of the first well becomes the time
                // column.
                table.timeCell = i;
                table.timeHeader = cell.text.toString();
            } else if (cell.kind != CellKind::Empty && !table.wells.empty() && !context.aligned) {
                return; // among blank-separated words the wells must close the line to be found in the lines below
            }
        }
        table.lead = table.wells.front().index;
        table.title = context.TitleAbove(0);
        table.identity = context.Reader().Current();
        m_table = std::move(table);
    }

    bool Continue(const PlateLine& line, SearchContext& context)
    {
        Table& table = *m_table;
        // After a bad cell the table takes in its remaining lines of readings so they start
        // nothing; the fault has already been reported.
        if (table.broken)
            return !line.IsEmpty() && line.readings > 0;
        if (line.IsEmpty() || line.readings == 0 || line.wells > 0 || line.cut)
            return false;
        // Among blank-separated words a header cell such as "T° 450" may be two words: the wells are the last ones.
        const int shift = context.aligned ? 0 : line.last - table.wells.back().index;
        // A shift that would put the first well before the line's start means the line does not
        // belong to the table.
        if (table.wells.front().index + shift < 0)
            return false;
        PlateReading plate;
        int readings = 0;
        for (const Column& column : table.wells) {
            const PlateCell& cell = line.Cell(column.index + shift);
            if (cell.IsReading()) {
                ++readings;
            } else if (cell.kind != CellKind::Empty) {
                context.AddUnread(BadCell(line, column.index + shift, Layout(table), table.headerLine,
                                          static_cast<int>(table.wells.size())));
                table.broken = true;
                return true;
            }
            // Wells off the 96-well grid are checked but not stored; such a table builds no block.
            if (InPlate(column.well))
                plate.At(column.well.row, column.well.col) = cell.Reading();
        }
        // A line with no reading under any well ends the table.
        if (readings == 0)
            return false;
        ++table.lines;
        table.lastLine = line.number;
        // A table beyond 96 wells only counts its lines, and Close reports it as another size.
        if (table.outside)
            return true;
        plate.line = line.number;
        // The cells in front of the wells: a time makes the line a kinetic read, a text names the block.
        QString time;
        QString label;
        const int leadEnd = table.wells.front().index + shift;
        for (int i = std::max(line.first, 0); i < leadEnd && i <= line.last; ++i) {
            const PlateCell& cell = line.cells[i];
            // In aligned cells a plain number in the header's time column also counts as a time
            // and takes its unit from the header.
            if (cell.kind == CellKind::Time ||
                (context.aligned && i == table.timeCell && cell.kind == CellKind::Number))
                time = i == table.timeCell ? TimeText(cell, table.timeHeader) : cell.text.toString();
            else if (label.isEmpty() && cell.kind == CellKind::Text)
                label = LabelOf(cell);
        }
        // With a time column every line is a read, numbered by its line count, even when its own
        // time cell is empty.
        if (!time.isEmpty() || table.timeCell >= 0) {
            plate.read = table.lines;
            plate.readTime = time;
        }
        plate.title = label.isEmpty() ? table.title : label;
        plate.identity = table.identity;
        context.AddPlate(std::move(plate), line.number, kWellRowPriority);
        return true;
    }

    static UnreadTable::Layout Layout(const Table& table)
    {
        return table.timeCell >= 0 ? UnreadTable::Layout::Kinetic : UnreadTable::Layout::WellRow;
    }

    void Close(SearchContext& context)
    {
        Table table = std::move(*m_table);
        m_table.reset();
        // A broken table was reported when it broke; nothing more is added.
        if (table.broken)
            return;
        UnreadTable unread;
        unread.layout = Layout(table);
        unread.firstLine = unread.line = table.headerLine;
        unread.lastLine = table.lastLine;
        unread.weight = static_cast<int>(table.wells.size());
        // Both reports are weighted by the header's well count.
        if (table.outside) {
            unread.reason = UnreadTable::Reason::OtherSize;
            std::tie(unread.rows, unread.cols) = PlateAround(table.maxRow, table.maxCol);
            context.AddUnread(std::move(unread));
        } else if (table.lines == 0) {
            unread.reason = UnreadTable::Reason::NoData;
            // A header with no data line names the line below it as where the data was expected.
            unread.line = table.headerLine + 1;
            context.AddUnread(std::move(unread));
        }
    }

    std::optional<Table> m_table;
};

} // namespace

// Each call returns a new search with nothing open, so separate searches share no state.
std::unique_ptr<TableSearch> MakeWellListSearch()
{
    return std::make_unique<WellListSearch>();
}

std::unique_ptr<TableSearch> MakeWellRowSearch()
{
    return std::make_unique<WellRowSearch>();
}
