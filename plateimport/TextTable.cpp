#include "plateimport/TextTable.h"

namespace {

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

QStringList SplitBlanks(QStringView line)
{
    QStringList cells;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && (line[i] == u' ' || line[i] == u'\t'))
            ++i;
        const qsizetype begin = i;
        while (i < n && line[i] != u' ' && line[i] != u'\t')
            ++i;
        if (i > begin)
            cells << line.mid(begin, i - begin).toString();
    }
    return cells;
}

QStringList SplitDelimited(QStringView line, QChar delimiter)
{
    QStringList cells;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        QString cell;
        qsizetype begin = i;
        while (begin < n && line[begin] == u' ')
            ++begin;
        if (begin < n && line[begin] == u'"') {
            i = begin + 1;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        cell += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += line[i++];
            }
            // Whatever follows the closing quote up to the delimiter is dropped.
            while (i < n && line[i] != delimiter)
                ++i;
        } else {
            while (i < n && line[i] != delimiter)
                ++i;
            cell = line.mid(begin, i - begin).toString();
        }
        cells << cell;
        if (i >= n)
            break;
        ++i; // the delimiter
    }
    return cells;
}

} // namespace

CellTable SplitText(const QString& text, CellDelimiter delimiter)
{
    CellTable table;
    const QStringView all(text);
    const qsizetype n = all.size();
    const QChar separator = DelimiterChar(delimiter);
    qsizetype begin = 0;
    while (begin <= n) {
        qsizetype end = begin;
        while (end < n && all[end] != u'\n' && all[end] != u'\r')
            ++end;
        const QStringView line = all.mid(begin, end - begin);
        table << (delimiter == CellDelimiter::Blanks ? SplitBlanks(line) : SplitDelimited(line, separator));
        if (end >= n)
            break;
        begin = end + (all[end] == u'\r' && end + 1 < n && all[end + 1] == u'\n' ? 2 : 1);
    }
    return table;
}
