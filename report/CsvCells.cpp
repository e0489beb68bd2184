#include "report/CsvCells.h"

#include "base/NumberFormat.h"

namespace {

bool StartsLikeFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
           first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
}

QString Defused(const QString& text, CsvColumn column)
{
    bool isNumber = false;
    if (column == CsvColumn::Number)
        ParseDecimal(text, &isNumber);
    const bool isSign = column == CsvColumn::Judgment && (text == QLatin1String("+") || text == QLatin1String("-"));
    if (isNumber || isSign || !StartsLikeFormula(text))
        return text;
    return QLatin1Char('\'') + text;
}

QString Quoted(const QString& text)
{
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
    return Quoted(Defused(text, column));
}

QString CsvLine(const QStringList& cells)
{
    return cells.join(QLatin1Char(',')) + QLatin1String("\r\n");
}

QByteArray CsvBytes(const QString& text)
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
