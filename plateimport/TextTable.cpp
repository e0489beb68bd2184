/*
 * Splits the text of a plate or list export into lines and cells, and judges from the whole text
 * which delimiter and decimal mark it uses. ForEachRawLine cuts the text at LF, CR LF or a lone
 * CR. SplitLine clears a caller's vector and hands the line to SplitBlanks or SplitDelimited.
 * ForEachLine joins the two, reusing one vector of views into the text for every line.
 * DetectTextLayout splits each line under every delimiter, scores the cells that ClassifyCell
 * takes for readings or wells, and keeps the best delimiter.
 */
#include "plateimport/TextTable.h"

namespace {

// The order decides ties: a later delimiter must score strictly more than the best so far, so TAB
// wins an equal score.
constexpr CellDelimiter kDelimiters[] = {CellDelimiter::Tab, CellDelimiter::Semicolon, CellDelimiter::Comma,
                                         CellDelimiter::Blanks};
// Judging the layout looks at the first cells of a line only; a plate row or a list line needs far fewer.
constexpr int kCellsJudged = 256;

// Blanks has no single character; the space returned for it is never used to split, because Blanks
// goes through SplitBlanks and DetectTextLayout skips the character test for it.
QChar DelimiterChar(CellDelimiter delimiter)
{
    switch (delimiter) {
    case CellDelimiter::Tab:
        return u'\t';
    case CellDelimiter::Semicolon:
        return u';';
    case CellDelimiter::Comma:
        return u',';
    case CellDelimiter::Blanks:
        break;
    }
    return u' ';
}

// Leading and trailing blanks make no empty cells: "  a\t b  " gives "a" and "b". The line counts
// as cut only when a further non-blank run is found after maxCells cells are held.
bool SplitBlanks(QStringView line, int maxCells, QVector<QStringView>& cells)
{
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && (line[i] == u' ' || line[i] == u'\t'))
            ++i;
        const qsizetype begin = i;
        while (i < n && line[i] != u' ' && line[i] != u'\t')
            ++i;
        if (i > begin) {
            if (cells.size() >= maxCells)
                return true;
            cells.append(line.mid(begin, i - begin));
        }
    }
    return false;
}

// Empty fields are kept: "a,,b" gives three cells, and a trailing delimiter gives a last empty
// cell. The limit is checked only when another cell would start, so with maxCells 2 "a,b" is not
// cut but "a,b,c" is.
bool SplitDelimited(QStringView line, QChar delimiter, int maxCells, QVector<QStringView>& cells)
{
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        if (cells.size() >= maxCells)
            return true;
        qsizetype begin = i;
        while (begin < n && line[begin] == u' ')
            ++begin;
        // Spaces before the cell are skipped in both branches. A doubled quote is stepped over as
        // two characters so it does not end the cell, and a quote that never closes runs to the
        // end of the line.
        if (begin < n && line[begin] == u'"') {
            const qsizetype inner = begin + 1;
            i = inner;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            cells.append(line.mid(inner, i - inner));
            // Whatever follows the closing quote up to the delimiter is dropped.
            while (i < n && line[i] != delimiter)
                ++i;
        } else {
            while (i < n && line[i] != delimiter)
                ++i;
            cells.append(line.mid(begin, i - begin));
        }
        if (i >= n)
            return false;
        ++i; // the delimiter
    }
}

// Empty text still yields one empty line, numbered 1. An empty line between two breaks is handed
// over as an empty line. "a\r\nb\n" gives two lines.
template <typename Use> void ForEachRawLine(QStringView text, Use use)
{
    const qsizetype n = text.size();
    qsizetype begin = 0;
    int number = 0;
    while (begin <= n) {
        qsizetype end = begin;
        while (end < n && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        use(++number, text.mid(begin, end - begin));
        if (end >= n)
            break;
        // CR LF is taken as one break; a lone CR or LF is one break each.
        begin = end + (text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n' ? 2 : 1);
        // A line break at the very end ends the last line; it starts no line of its own.
        if (begin == n)
            break;
    }
}

} // namespace

// The vector is cleared, not replaced, so its storage is reused from line to line.
bool SplitLine(QStringView line, CellDelimiter delimiter, int maxCells, QVector<QStringView>& cells)
{
    cells.resize(0);
    if (delimiter == CellDelimiter::Blanks)
        return SplitBlanks(line, maxCells, cells);
    return SplitDelimited(line, DelimiterChar(delimiter), maxCells, cells);
}

// The cells handed to use are overwritten by the next line, so use must copy what it keeps. The
// views point into text.
void ForEachLine(QStringView text, CellDelimiter delimiter, int maxCells, const LineUse& use)
{
    QVector<QStringView> cells;
    ForEachRawLine(text, [&](int number, QStringView line) {
        const bool cut = SplitLine(line, delimiter, maxCells, cells);
        use(number, cells, cut);
    });
}

TextLayout DetectTextLayout(QStringView text)
{
    struct Score
    {
        qint64 cells = 0; // readings and well names in lines that hold two or more
        qint64 commas = 0;
        qint64 points = 0;
    };
    // One score per entry of kDelimiters, at the same index.
    Score scores[std::size(kDelimiters)];
    QVector<QStringView> cells;
    ForEachRawLine(text, [&](int, QStringView line) {
        for (size_t d = 0; d < std::size(kDelimiters); ++d) {
            // A line without the delimiter is one cell under it and scores nothing.
            if (kDelimiters[d] != CellDelimiter::Blanks && !line.contains(DelimiterChar(kDelimiters[d])))
                continue;
            // Whether the line was cut is ignored; only the first kCellsJudged cells are judged.
            SplitLine(line, kDelimiters[d], kCellsJudged, cells);
            int useful = 0;
            for (QStringView raw : cells) {
                const QStringView cell = raw.trimmed();
                if (cell.isEmpty())
                    continue;
                const PlateCell classified = ClassifyCell(cell, DecimalMark::Comma);
                if (classified.IsReading() || classified.kind == CellKind::Well)
                    ++useful;
                // A cell with the decimal-comma form counts only for commas, never for points as
                // well.
                if (classified.kind == CellKind::Number) {
                    if (HasDecimalForm(cell, u','))
                        ++scores[d].commas;
                    else if (HasDecimalForm(cell, u'.'))
                        ++scores[d].points;
                }
            }
            // A line with at most one reading or well name adds nothing, so titles and lone values
            // do not sway the choice.
            if (useful >= 2)
                scores[d].cells += useful;
        }
    });
    // Example: TAB scores 40 and Blanks 70; Blanks needs more than 80, so TAB stays. With 90,
    // Blanks would win. The comparison is with the best at that point, not with TAB.
    size_t best = 0;
    for (size_t d = 1; d < std::size(kDelimiters); ++d) {
        // Blanks split every delimited cell that holds a blank ("Blank 450") as well: they win only where the
        // delimiters leave the numbers together.
        const qint64 needed = kDelimiters[d] == CellDelimiter::Blanks ? 2 * scores[best].cells : scores[best].cells;
        if (scores[d].cells > needed)
            best = d;
    }
    TextLayout layout;
    layout.delimiter = kDelimiters[best];
    // A tie, or no number cells at all, gives the decimal point.
    layout.decimalMark = scores[best].commas > scores[best].points ? DecimalMark::Comma : DecimalMark::Point;
    return layout;
}
