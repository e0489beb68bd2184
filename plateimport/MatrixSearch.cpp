// Plate matrices: rows labelled A, B, … (with row groups, a leading cell before row A's label and a label after the
// values), and blocks of unlabelled rows of values.
#include "plateimport/PlateSearchParts.h"

#include "lang/Language.h"

#include <optional>

namespace {

constexpr int kMaxWidth = 48;      // the widest plate, 1536 wells
constexpr int kMaxRowsKept = 32;   // the tallest plate
constexpr int kMaxGroupLines = 16; // lines under one row label
constexpr int kMaxLeadCells = 2;   // a time and a temperature before row A
constexpr int kMaxFoundLength = 40;
constexpr int kMaxSideBySide = 4; // grids on the same rows: up to three wavelengths and a reduced grid

enum Priority { kLabelledPriority = 2, kBarePriority = 3 };

QString Found(const PlateCell& cell)
{
    return cell.text.left(kMaxFoundLength).toString();
}

QString LetterOf(int row)
{
    return row < 26 ? QString(QChar(u'A' + row)) : QStringLiteral("A") + QChar(u'A' + row - 26);
}

// A reader that recorded no temperature writes "NaN" where row A's temperature stands.
bool IsNoTemperature(const PlateCell& cell)
{
    return cell.kind == CellKind::Failed && cell.text.compare(QLatin1String("NaN"), Qt::CaseInsensitive) == 0;
}

bool IsWavelengthNumber(const PlateCell& cell)
{
    return cell.kind == CellKind::Number && !LabelOf(cell).isEmpty();
}

// The cell where a row's readings stop being what they should be.
struct RowFault
{
    UnreadTable::Reason reason = UnreadTable::Reason::BadCell;
    int cell = 0; // index
    QString found;
    int count = 0; // RowWidth: readings found
};

// Reads `width` readings from cell `start` on. In aligned cells an empty cell is a well without a value; among
// blank-separated words the row must hold them all. Without a header, a reading right after them (other than a
// wavelength) means the row is wider than row A.
std::optional<RowFault> ReadRow(const PlateLine& line, int start, int width, bool widthKnown, bool aligned,
                                std::vector<PlateWell>& wells)
{
    wells.assign(static_cast<size_t>(width), PlateWell{});
    for (int k = 0; k < width; ++k) {
        const PlateCell& cell = line.Cell(start + k);
        if (cell.IsReading()) {
            wells[static_cast<size_t>(k)] = cell.Reading();
        } else if (cell.kind != CellKind::Empty) {
            return RowFault{UnreadTable::Reason::BadCell, start + k, Found(cell), 0};
        } else if (!aligned) {
            return RowFault{UnreadTable::Reason::RowWidth, start + k, QString(), k};
        }
    }
    const PlateCell& after = line.Cell(start + width);
    if (!widthKnown && after.IsReading() && !IsWavelengthNumber(after)) {
        int count = width;
        while (line.Cell(start + count).IsReading())
            ++count;
        return RowFault{UnreadTable::Reason::RowWidth, start + width, Found(after), count};
    }
    return std::nullopt;
}

// The first non-empty cell after the readings: a block name where it is a text or a wavelength.
QString TrailingLabel(const PlateLine& line, int from)
{
    for (int i = from; i <= line.last; ++i)
        if (line.cells[i].kind != CellKind::Empty)
            return LabelOf(line.cells[i]);
    return QString();
}

class LabelledMatrixSearch final : public TableSearch
{
public:
    void Feed(const PlateLine& line, SearchContext& context) override
    {
        if (m_open) {
            if (Continue(line, context))
                return;
            Close(&line, context);
        }
        Start(line, context);
    }

    void Finish(SearchContext& context) override
    {
        if (m_open)
            Close(nullptr, context);
    }

private:
    struct Matrix
    {
        int firstLine = 0;
        int lastLine = 0;
        int label = 0; // index of row A's label cell
        int width = 0;
        bool widthKnown = false; // from a column header
        int rows = 0;            // row labels read so far
        std::vector<std::vector<PlateWell>> lines;
        std::vector<int> groupStarts;  // index in lines of each row's labelled line
        std::vector<int> groupNumbers; // and its line number
        QStringList labels;            // the label after the readings of each line of row A's group
        QString title;
        QString time; // a leading time cell before row A's label: a kinetic read
        BlockIdentity identity;
    };

    // Where the row label of a line stands, with only empty cells (or, before row A, up to two times or numbers)
    // in front of it; -1 when the line has no row label there.
    static int LabelIndex(const PlateLine& line, bool leadAllowed)
    {
        int leads = 0;
        for (int i = std::max(line.first, 0); i <= line.last; ++i) {
            const PlateCell& cell = line.cells[i];
            if (cell.kind == CellKind::Empty)
                continue;
            if (cell.kind == CellKind::RowLetter)
                return i;
            if (!leadAllowed || ++leads > kMaxLeadCells ||
                (cell.kind != CellKind::Number && cell.kind != CellKind::Time && !IsNoTemperature(cell)))
                return -1;
        }
        return -1;
    }

    void Start(const PlateLine& line, SearchContext& context)
    {
        if (line.letters == 0)
            return;
        const int label = LabelIndex(line, true);
        if (label < 0 || line.cells[label].row != 0)
            return;
        Matrix matrix;
        matrix.firstLine = line.number;
        matrix.label = label;
        const PlateLine& above = context.Back(1);
        if (above.header.count > 0 && (!context.aligned || above.header.start == label + 1)) {
            matrix.width = above.header.count;
            matrix.widthKnown = true;
            matrix.firstLine = above.number;
        } else {
            int width = 0;
            for (int i = label + 1; i <= line.last; ++i) {
                const PlateCell& cell = line.cells[i];
                if (cell.IsReading())
                    width = i - label;
                else if (!(context.aligned && cell.kind == CellKind::Empty))
                    break;
            }
            // A 13th value that is a wavelength names the block, as some readers write it after each row.
            if (width == kPlateCols + 1 && IsWavelengthNumber(line.cells[label + width]))
                width = kPlateCols;
            matrix.width = width;
        }
        bool anyReading = false;
        for (int k = 1; k <= matrix.width; ++k)
            anyReading = anyReading || line.Cell(label + k).IsReading();
        if (matrix.width > kMaxWidth || !anyReading)
            return;
        for (int i = std::max(line.first, 0); i < label; ++i)
            if (line.cells[i].kind == CellKind::Time)
                matrix.time = line.cells[i].text.toString();
        matrix.title = context.TitleAbove(matrix.widthKnown ? 1 : 0);
        matrix.identity = context.Reader().Current();
        m_open = std::move(matrix);
        if (!AddLine(line, label, true, context))
            m_open.reset();
    }

    bool Continue(const PlateLine& line, SearchContext& context)
    {
        Matrix& matrix = *m_open;
        if (line.IsEmpty() || line.cut)
            return false;
        const int label = LabelIndex(line, false);
        if (label >= 0) {
            if (line.cells[label].row != matrix.rows || (context.aligned && label != matrix.label) ||
                matrix.rows >= kMaxRowsKept)
                return false;
            return AddLine(line, label, true, context) || true;
        }
        // A further line of the row above: no label, readings where the row's are.
        const int start = context.aligned ? matrix.label + 1 : 0;
        if (line.readings == 0 || line.letters > 0 || line.wells > 0 || !line.Cell(start).IsReading())
            return false;
        for (int i = std::max(line.first, 0); i < start; ++i)
            if (line.cells[i].kind != CellKind::Empty)
                return false;
        const int groupLines = static_cast<int>(matrix.lines.size()) - matrix.groupStarts.back();
        if (groupLines >= kMaxGroupLines)
            return false;
        return AddLine(line, start - 1, false, context) || true;
    }

    // Adds a labelled line (a new row) or a further line of the current row; false after a fault, which ends the
    // matrix and is reported.
    bool AddLine(const PlateLine& line, int label, bool labelled, SearchContext& context)
    {
        Matrix& matrix = *m_open;
        std::vector<PlateWell> wells;
        if (const auto fault = ReadRow(line, label + 1, matrix.width, matrix.widthKnown, context.aligned, wells)) {
            UnreadTable table = Unread(matrix, fault->reason);
            table.line = line.number;
            table.cell = fault->cell + 1;
            table.found = fault->found;
            table.cols = matrix.width;
            table.count = fault->count;
            table.lastLine = line.number;
            context.AddUnread(std::move(table));
            m_open.reset();
            return false;
        }
        if (labelled) {
            matrix.groupStarts.push_back(static_cast<int>(matrix.lines.size()));
            matrix.groupNumbers.push_back(line.number);
            ++matrix.rows;
        }
        if (matrix.rows == 1)
            matrix.labels << TrailingLabel(line, label + 1 + matrix.width);
        matrix.lines.push_back(std::move(wells));
        matrix.lastLine = line.number;
        return true;
    }

    UnreadTable Unread(const Matrix& matrix, UnreadTable::Reason reason) const
    {
        UnreadTable table;
        table.reason = reason;
        table.layout = matrix.time.isEmpty() ? UnreadTable::Layout::Matrix : UnreadTable::Layout::Kinetic;
        table.firstLine = table.line = matrix.firstLine;
        table.lastLine = matrix.lastLine;
        table.rows = matrix.rows;
        table.cols = matrix.width;
        table.weight = matrix.rows * matrix.width + (matrix.widthKnown ? kPlateCols : 0);
        return table;
    }

    void Close(const PlateLine* breaking, SearchContext& context)
    {
        Matrix matrix = std::move(*m_open);
        m_open.reset();
        const int rows = matrix.rows;
        if (rows == kPlateRows && matrix.width == kPlateCols) {
            Emit(matrix, context);
            return;
        }
        if (IsPlateShape(rows, matrix.width) && (rows >= 2 || matrix.widthKnown)) {
            context.AddUnread(Unread(matrix, UnreadTable::Reason::OtherSize));
            return;
        }
        const bool rowMissing = rows < kPlateRows || (rows > kPlateRows && rows < 16) || (rows > 16 && rows < 32);
        if (!rowMissing) {
            context.AddUnread(Unread(matrix, UnreadTable::Reason::OtherSize));
            return;
        }
        UnreadTable table = Unread(matrix, UnreadTable::Reason::NextRow);
        table.expected = LetterOf(rows);
        if (breaking) {
            table.line = breaking->number;
            if (!breaking->IsEmpty()) {
                table.cell = breaking->first + 1;
                table.found = Found(breaking->cells[breaking->first]);
            }
        } else {
            table.line = context.LastNumber() + 1;
            table.atEnd = true;
        }
        context.AddUnread(std::move(table));
    }

    void Emit(const Matrix& matrix, SearchContext& context)
    {
        const int groupSize = static_cast<int>(matrix.groupStarts[1] - matrix.groupStarts[0]);
        for (int row = 1; row < kPlateRows; ++row) {
            const int end = row + 1 < kPlateRows ? matrix.groupStarts[static_cast<size_t>(row) + 1]
                                                 : static_cast<int>(matrix.lines.size());
            const int size = end - matrix.groupStarts[static_cast<size_t>(row)];
            // Lines of numbers under row H may belong to what follows the plate; elsewhere a row's group must be
            // as long as row A's.
            if (size == groupSize || (row == kPlateRows - 1 && size > groupSize))
                continue;
            UnreadTable table = Unread(matrix, UnreadTable::Reason::RowLines);
            table.line = matrix.groupNumbers[static_cast<size_t>(row)];
            table.cell = matrix.label + 1;
            table.expected = LetterOf(row);
            table.cols = groupSize;
            table.count = size;
            context.AddUnread(std::move(table));
            return;
        }
        const int read = matrix.time.isEmpty() ? 0 : context.NextKineticRead();
        for (int k = 0; k < groupSize; ++k) {
            PlateReading plate;
            plate.line = matrix.firstLine;
            plate.groupLine = k;
            // Further lines without a label of their own are named by their place in the group, not the title.
            plate.title = k < matrix.labels.size() && !matrix.labels[k].isEmpty() ? matrix.labels[k]
                          : k == 0                                                ? matrix.title
                                                                                  : QString();
            plate.read = read;
            plate.readTime = matrix.time;
            plate.identity = matrix.identity;
            for (int row = 0; row < kPlateRows; ++row) {
                const std::vector<PlateWell>& wells =
                    matrix.lines[static_cast<size_t>(matrix.groupStarts[static_cast<size_t>(row)] + k)];
                for (int col = 0; col < kPlateCols; ++col)
                    plate.At(row, col) = wells[static_cast<size_t>(col)];
            }
            context.AddPlate(std::move(plate), matrix.lastLine, kLabelledPriority);
        }
    }

    std::optional<Matrix> m_open;
};

class BareMatrixSearch final : public TableSearch
{
public:
    void Feed(const PlateLine& line, SearchContext& context) override
    {
        if (line.header.count > 0)
            context.RestartKinetic();
        if (line.IsValueLine() && !line.cut) {
            // A time in front of the values starts the next read of a kinetic run, blank line or not.
            if (!m_lines.empty() && line.times > 0)
                Close(context);
            if (m_lines.empty()) {
                m_firstLine = line.number;
                const PlateLine& above = context.Back(1);
                m_header = above.header.count > 0 ? above.header : ColumnHeader{};
                if (m_header.count > 0)
                    m_firstLine = above.number;
                m_title = context.TitleAbove(m_header.count > 0 ? 1 : 0);
                m_identity = context.Reader().Current();
                m_wavelengths = context.Reader().SideBySideWavelengths();
                m_reducedBeside = context.Reader().ReducedBeside();
            }
            Keep(line);
            return;
        }
        Close(context);
    }

    void Finish(SearchContext& context) override { Close(context); }

private:
    struct KeptLine
    {
        int number = 0;
        std::vector<std::pair<int, PlateCell>> cells; // the non-empty cells and their indexes
    };

    void Keep(const PlateLine& line)
    {
        ++m_count;
        if (m_lines.size() >= static_cast<size_t>(kMaxRowsKept) ||
            line.readings + line.times > kMaxSideBySide * kPlateCols + kMaxLeadCells) {
            m_tooLarge = true;
            return;
        }
        KeptLine kept;
        kept.number = line.number;
        for (int i = line.first; i <= line.last; ++i)
            if (line.cells[i].kind != CellKind::Empty)
                kept.cells.emplace_back(i, line.cells[i]);
        m_lines.push_back(std::move(kept));
        m_lastLine = line.number;
    }

    void Reset()
    {
        m_lines.clear();
        m_count = 0;
        m_tooLarge = false;
    }

    void Close(SearchContext& context)
    {
        if (m_lines.empty())
            return;
        if (!m_tooLarge && m_count >= 2)
            Settle(context);
        Reset();
    }

    void Settle(SearchContext& context)
    {
        const int rows = m_count;
        // Rows B .. : the same readings in the same cells, nothing else.
        const KeptLine& second = m_lines[1];
        const int width = static_cast<int>(second.cells.size());
        for (size_t r = 1; r < m_lines.size(); ++r) {
            const KeptLine& line = m_lines[r];
            bool same = line.cells.size() == second.cells.size();
            for (size_t k = 0; same && k < line.cells.size(); ++k)
                same = line.cells[k].second.IsReading() &&
                       (!context.aligned || line.cells[k].first == second.cells[k].first);
            if (!same) {
                ReportWidth(line, context);
                return;
            }
        }
        // Row A: the same readings, and up to two cells (a time, a temperature) in front of them.
        const KeptLine& first = m_lines[0];
        const int leads = static_cast<int>(first.cells.size()) - width;
        bool fits = leads >= 0 && leads <= kMaxLeadCells;
        for (int k = 0; fits && k < width; ++k) {
            const auto& cell = first.cells[static_cast<size_t>(leads + k)];
            fits = cell.second.IsReading() &&
                   (!context.aligned || cell.first == second.cells[static_cast<size_t>(k)].first);
        }
        QString time;
        for (int k = 0; fits && k < leads; ++k) {
            const PlateCell& lead = first.cells[static_cast<size_t>(k)].second;
            fits = lead.kind == CellKind::Number || lead.kind == CellKind::Time || IsNoTemperature(lead);
            if (lead.kind == CellKind::Time)
                time = lead.text.toString();
        }
        if (!fits) {
            ReportWidth(first, context);
            return;
        }
        const int grids = SideBySideGrids(rows, width, leads, context);
        if (grids > 0) {
            const int read = time.isEmpty() ? 0 : context.NextKineticRead();
            for (int grid = 0; grid < grids; ++grid)
                EmitGrid(grid, grids, leads, read, time, context);
            return;
        }
        // Lines of numbers are common outside plates; only a header or a plate's shape makes them worth naming.
        if (m_header.count == 0 && !(rows >= kPlateRows && IsPlateShape(rows, width)) && rows != kPlateRows)
            return;
        UnreadTable table = Unread(time, UnreadTable::Reason::OtherSize);
        table.rows = rows;
        table.cols = width;
        context.AddUnread(std::move(table));
    }

    // How many 8 × 12 grids the rows hold side by side (one for a plain matrix), 0 when they are no such grids.
    // Several grids stand beside each other where a reader's header announced as many wavelengths (and a reduced
    // grid), or where an empty cell parts every twelve values.
    int SideBySideGrids(int rows, int width, int leads, const SearchContext& context) const
    {
        if (rows != kPlateRows || width % kPlateCols != 0 || width == 0)
            return 0;
        const int grids = width / kPlateCols;
        if (grids == 1)
            return 1;
        if (grids > kMaxSideBySide)
            return 0;
        if (m_wavelengths.size() + (m_reducedBeside ? 1 : 0) == grids)
            return grids;
        if (!context.aligned)
            return 0;
        const KeptLine& row = m_lines[1];
        for (int grid = 1; grid < grids; ++grid) {
            const int last = row.cells[static_cast<size_t>(grid * kPlateCols - 1)].first;
            const int next = row.cells[static_cast<size_t>(grid * kPlateCols)].first;
            if (next - last != 2)
                return 0;
        }
        (void)leads;
        return grids;
    }

    void EmitGrid(int grid, int grids, int leads, int read, const QString& time, SearchContext& context)
    {
        PlateReading plate;
        plate.line = m_firstLine;
        plate.identity = m_identity;
        if (grids == 1) {
            plate.title = m_title;
        } else if (grid < m_wavelengths.size()) {
            plate.identity.wavelength = m_wavelengths[grid];
        } else if (m_reducedBeside && grid == grids - 1) {
            plate.identity.kind = BlockKind::Reduced;
        } else {
            plate.title = Translate(u"并排第 %1 块").arg(grid + 1);
        }
        plate.read = read;
        plate.readTime = time;
        for (int row = 0; row < kPlateRows; ++row) {
            const KeptLine& line = m_lines[static_cast<size_t>(row)];
            const int skip = (row == 0 ? leads : 0) + grid * kPlateCols;
            for (int col = 0; col < kPlateCols; ++col)
                plate.At(row, col) = line.cells[static_cast<size_t>(skip + col)].second.Reading();
        }
        context.AddPlate(std::move(plate), m_lastLine, kBarePriority);
    }

    UnreadTable Unread(const QString& time, UnreadTable::Reason reason) const
    {
        UnreadTable table;
        table.reason = reason;
        table.layout = time.isEmpty() ? UnreadTable::Layout::Matrix : UnreadTable::Layout::Kinetic;
        table.firstLine = m_firstLine;
        table.lastLine = m_lastLine;
        table.line = m_firstLine;
        table.weight = m_count * static_cast<int>(m_lines[std::min<size_t>(1, m_lines.size() - 1)].cells.size()) +
                       (m_header.count > 0 ? kPlateCols : 0);
        return table;
    }

    // A row of another width than the others: worth naming only under a column header.
    void ReportWidth(const KeptLine& line, SearchContext& context)
    {
        if (m_header.count == 0)
            return;
        UnreadTable table = Unread(QString(), UnreadTable::Reason::RowWidth);
        table.line = line.number;
        table.cols = m_header.count;
        table.count = static_cast<int>(line.cells.size());
        table.rows = m_count;
        context.AddUnread(std::move(table));
    }

    std::vector<KeptLine> m_lines;
    int m_count = 0;
    bool m_tooLarge = false;
    int m_firstLine = 0;
    int m_lastLine = 0;
    ColumnHeader m_header;
    QString m_title;
    BlockIdentity m_identity;
    QStringList m_wavelengths; // of grids side by side, as the reader's header announced them
    bool m_reducedBeside = false;
};

} // namespace

std::unique_ptr<TableSearch> MakeLabelledMatrixSearch()
{
    return std::make_unique<LabelledMatrixSearch>();
}

std::unique_ptr<TableSearch> MakeBareMatrixSearch()
{
    return std::make_unique<BareMatrixSearch>();
}
