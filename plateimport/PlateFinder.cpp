#include "plateimport/PlateFinder.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int kRows = PlateReading::kRows;
constexpr int kCols = PlateReading::kCols;
constexpr int kMinListWells = 8;
constexpr int kMaxListColumns = 8;
constexpr int kTitleLookBack = 4;
constexpr int kMaxTitleLength = 40;

// How one row looks to the plate search.
struct RowShape
{
    bool empty = true;
    int letter = -1;           // 0..7 when the first cell is a row label A..H
    bool otherLabel = false;   // the first cell is text that is neither a row label nor a value
    int start = 0;             // index of the first cell after the label
    int values = 0;            // consecutive value cells from start
    bool columnHeader = false; // the cells from start read 1, 2, ..., 12
    int wellRow = -1;          // row and column of a well name in the first cell, or -1
    int wellCol = -1;
};

int FirstNonEmpty(const QStringList& row)
{
    for (int i = 0; i < row.size(); ++i)
        if (!QStringView(row[i]).trimmed().isEmpty())
            return i;
    return -1;
}

int RowLetter(QStringView cell)
{
    if (cell.size() != 1)
        return -1;
    const char16_t c = cell[0].toUpper().unicode();
    return c >= u'A' && c <= u'H' ? c - u'A' : -1;
}

// "A1", "a01", "H12": {row, col}; {-1, -1} for anything else.
std::pair<int, int> ParseWellName(QStringView cell)
{
    if (cell.size() < 2 || cell.size() > 3)
        return {-1, -1};
    const int row = RowLetter(cell.left(1));
    if (row < 0)
        return {-1, -1};
    int number = 0;
    for (QChar c : cell.mid(1)) {
        if (c < u'0' || c > u'9')
            return {-1, -1};
        number = number * 10 + (c.unicode() - u'0');
    }
    if (number < 1 || number > kCols)
        return {-1, -1};
    return {row, number - 1};
}

bool IsColumnHeader(const QStringList& row, int start)
{
    if (row.size() - start < kCols)
        return false;
    for (int i = 0; i < kCols; ++i) {
        bool ok = false;
        const int number = QStringView(row[start + i]).trimmed().toInt(&ok);
        if (!ok || number != i + 1)
            return false;
    }
    return true;
}

RowShape ShapeOf(const QStringList& row, DecimalMark mark)
{
    RowShape shape;
    const int first = FirstNonEmpty(row);
    if (first < 0)
        return shape;
    shape.empty = false;
    const QStringView head = QStringView(row[first]).trimmed();
    const auto well = ParseWellName(head);
    shape.wellRow = well.first;
    shape.wellCol = well.second;
    shape.start = first;
    shape.letter = RowLetter(head);
    if (shape.letter >= 0) {
        shape.start = first + 1;
    } else if (!ReadCellValue(head, mark)) {
        shape.otherLabel = true;
        shape.start = first + 1;
    }
    // A header such as "<>  1  2 ... 12" reads as numbers; so do the cells of an unlabelled header.
    shape.columnHeader = IsColumnHeader(row, shape.start) || IsColumnHeader(row, first);
    for (int i = shape.start; i < row.size() && ReadCellValue(row[i], mark); ++i)
        ++shape.values;
    return shape;
}

bool HasTrailingText(const QStringList& row, int from)
{
    for (int i = from; i < row.size(); ++i)
        if (!QStringView(row[i]).trimmed().isEmpty())
            return true;
    return false;
}

// Whether the row can be the given row (0..7) of a matrix; labelled says which kind of matrix.
bool IsMatrixRow(const QStringList& row, const RowShape& shape, int plateRow, bool labelled)
{
    if (shape.empty || shape.columnHeader)
        return false;
    // One more value is a wavelength or temperature column some readers add; more belong to a larger plate.
    if (labelled)
        return shape.letter == plateRow && (shape.values == kCols || shape.values == kCols + 1);
    return shape.letter < 0 && !shape.otherLabel && shape.values == kCols && !HasTrailingText(row, shape.start + kCols);
}

QString WavelengthIn(const QString& text)
{
    static const QRegularExpression nm(QStringLiteral("(\\d{3,4})\\s*nm\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression named(QStringLiteral("(?:wavelength|波长|λ)[^0-9]{0,6}(\\d{3,4})"),
                                          QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch match = nm.match(text);
    if (!match.hasMatch())
        match = named.match(text);
    return match.hasMatch() ? match.captured(1) + QStringLiteral(" nm") : QString();
}

QString RowText(const QStringList& row)
{
    QStringList cells;
    for (const QString& cell : row) {
        const QString trimmed = cell.trimmed();
        if (!trimmed.isEmpty())
            cells << trimmed;
    }
    return cells.join(u' ');
}

// The title of a block whose values begin at row `at`: a wavelength written in the few rows above (down to `floor`,
// the end of the previous block), else the nearest row of text there.
QString TitleAbove(const CellTable& table, const QVector<RowShape>& shapes, int at, int floor)
{
    QString nearest;
    for (int r = at - 1; r >= std::max(floor, at - kTitleLookBack); --r) {
        if (shapes[r].empty)
            continue;
        const QString text = RowText(table[r]);
        const QString wavelength = WavelengthIn(text);
        if (!wavelength.isEmpty())
            return wavelength;
        if (nearest.isEmpty() && !shapes[r].columnHeader && shapes[r].values < 2)
            nearest = text;
    }
    return nearest.left(kMaxTitleLength);
}

// The end (exclusive) of the matrix starting at row r, or -1 when none starts there.
int MatchMatrix(const CellTable& table, const QVector<RowShape>& shapes, int r)
{
    if (r + kRows > table.size())
        return -1;
    const bool labelled = shapes[r].letter >= 0;
    for (int i = 0; i < kRows; ++i)
        if (!IsMatrixRow(table[r + i], shapes[r + i], i, labelled))
            return -1;
    // Rows A..H followed by a row I are the top of a 384-well plate, not a 96-well one.
    const int next = r + kRows;
    if (labelled && next < table.size() && !shapes[next].empty &&
        QStringView(table[next][FirstNonEmpty(table[next])]).trimmed().compare(u"I", Qt::CaseInsensitive) == 0)
        return -1;
    return next;
}

PlateReading ReadMatrix(const CellTable& table, const QVector<RowShape>& shapes, int r, DecimalMark mark)
{
    PlateReading plate;
    for (int i = 0; i < kRows; ++i) {
        const QStringList& row = table[r + i];
        for (int col = 0; col < kCols; ++col)
            plate.At(i, col) = *ReadCellValue(row[shapes[r + i].start + col], mark);
    }
    return plate;
}

// Value columns of a well-list row: cell indexes after the well name that hold values.
QVector<int> ValueColumns(const QStringList& row, int wellCell, DecimalMark mark)
{
    QVector<int> columns;
    for (int i = wellCell + 1; i < row.size() && columns.size() < kMaxListColumns; ++i)
        if (ReadCellValue(row[i], mark))
            columns << i;
    return columns;
}

// Reads the well list starting at row r into found; returns the row after it.
int ReadWellList(const CellTable& table, const QVector<RowShape>& shapes, int r, DecimalMark mark, int floor,
                 QVector<PlateReading>& found)
{
    const int wellCell = FirstNonEmpty(table[r]);
    const QVector<int> columns = ValueColumns(table[r], wellCell, mark);
    if (columns.isEmpty())
        return r + 1;
    QVector<PlateReading> plates(columns.size());
    std::array<bool, kRows * kCols> seen{};
    int count = 0;
    int end = r;
    for (; end < table.size(); ++end) {
        const RowShape& shape = shapes[end];
        if (shape.wellRow < 0 || FirstNonEmpty(table[end]) != wellCell)
            break;
        const int index = shape.wellRow * kCols + shape.wellCol;
        if (seen[static_cast<size_t>(index)])
            break;
        QVector<WellReading> readings;
        for (int column : columns) {
            if (column >= table[end].size())
                break;
            const auto value = ReadCellValue(table[end][column], mark);
            if (!value)
                break;
            readings << *value;
        }
        if (readings.size() != columns.size())
            break;
        seen[static_cast<size_t>(index)] = true;
        ++count;
        for (int i = 0; i < columns.size(); ++i)
            plates[i].At(shape.wellRow, shape.wellCol) = readings[i];
    }
    if (count < kMinListWells)
        return std::max(end, r + 1);

    // A header row right above the list names each value column.
    const bool hasHeader = r > floor && !shapes[r - 1].empty && shapes[r - 1].wellRow < 0;
    const QString above = TitleAbove(table, shapes, hasHeader ? r - 1 : r, floor);
    for (int i = 0; i < columns.size(); ++i) {
        PlateReading& plate = plates[i];
        QString title;
        if (hasHeader && columns[i] < table[r - 1].size()) {
            const QString header = table[r - 1][columns[i]].trimmed();
            title = WavelengthIn(header);
            bool number = false;
            const int value = header.toInt(&number);
            if (title.isEmpty() && number && value >= 300 && value <= 1000)
                title = header + QStringLiteral(" nm");
            if (title.isEmpty() && columns.size() > 1)
                title = header.left(kMaxTitleLength);
        }
        plate.title = title.isEmpty() ? above : title;
        found.append(plate);
    }
    return end;
}

QVector<RowShape> ShapesOf(const CellTable& table, DecimalMark mark)
{
    QVector<RowShape> shapes;
    shapes.reserve(table.size());
    for (const QStringList& row : table)
        shapes << ShapeOf(row, mark);
    return shapes;
}

} // namespace

QVector<PlateReading> FindPlates(const CellTable& table, DecimalMark mark)
{
    const QVector<RowShape> shapes = ShapesOf(table, mark);
    QVector<PlateReading> found;
    int floor = 0;
    for (int r = 0; r < table.size();) {
        const int end = MatchMatrix(table, shapes, r);
        if (end >= 0) {
            PlateReading plate = ReadMatrix(table, shapes, r, mark);
            plate.title = TitleAbove(table, shapes, r, floor);
            found.append(plate);
            floor = r = end;
            continue;
        }
        if (shapes[r].wellRow >= 0) {
            const int before = found.size();
            const int next = ReadWellList(table, shapes, r, mark, floor, found);
            if (found.size() > before)
                floor = next;
            r = next;
            continue;
        }
        ++r;
    }
    return found;
}

TableSummary SummarizeTable(const CellTable& table, DecimalMark mark)
{
    TableSummary summary;
    int run = 0;
    int runWidth = 0;
    for (const QStringList& row : table) {
        const RowShape shape = ShapeOf(row, mark);
        if (shape.empty) {
            run = runWidth = 0;
            continue;
        }
        ++summary.lines;
        if (shape.wellRow >= 0)
            ++summary.wellRows;
        if (shape.values >= 2 && !shape.columnHeader) {
            ++run;
            runWidth = std::max(runWidth, shape.values);
            if (run > summary.longestValueRun ||
                (run == summary.longestValueRun && runWidth > summary.widestValueRow)) {
                summary.longestValueRun = run;
                summary.widestValueRow = runWidth;
            }
        } else {
            run = runWidth = 0;
        }
    }
    return summary;
}
