/*
 * Builds CSV text. Each cell is first made spreadsheet-safe by SpreadsheetCellText and then quoted
 * when it needs it. Lines are joined by commas and end in CRLF, and the document is encoded as
 * UTF-8 behind a byte-order mark.
 */
#include "report/CsvCells.h"

#include "base/SpreadsheetText.h"

namespace {

QString Quoted(const QString& text)
{
    // A cell is quoted only when it holds a comma, a quote or a line break, and its inner quotes
    // are doubled: a"b becomes "a""b".
    const bool needsQuotes = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                             text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!needsQuotes)
        return text;
    QString escaped = text;
    escaped.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

QString CsvCell(const QString& text, CsvColumn column)
{
    return Quoted(SpreadsheetCellText(text, column));
}

QString CsvLine(const QStringList& cells)
{
    return cells.join(QLatin1Char(',')) + QLatin1String("\r\n");
}

QByteArray CsvBytes(const QString& text)
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
