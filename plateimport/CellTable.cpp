/*
 * Turns cell texts into well readings and decides, once per table, whether its numbers are written
 * with a decimal comma. DetectDecimalMark counts the cells shaped like "0,123" against those
 * shaped like "0.123". ReadCellValue then uses that mark, rewriting a comma only in a cell of
 * exact decimal form, and turns saturation words, star runs and ">" bounds into overflow readings.
 */
#include "plateimport/CellTable.h"

#include "base/NumberFormat.h"

namespace {

bool IsSaturationWord(QStringView text)
{
    static const char* const kWords[] = {"OVER", "OVERFLOW", "OVRFLW", "OVFLW", "SAT", "SATURATED"};
    for (const char* word : kWords)
        if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsStars(QStringView text)
{
    // One or two stars are not a saturation mark; such a cell then fails to parse and reads as no
    // value.
    if (text.size() < 3)
        return false;
    for (QChar c : text)
        if (c != u'*')
            return false;
    return true;
}

// Digits with exactly one separator between them, nothing else but a leading sign.
bool HasDecimalForm(QStringView text, QChar separator)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    int before = 0;
    // Only ASCII digits count, since QChar::isDigit alone also accepts digits of other scripts.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80) {
        ++before;
        ++i;
    }
    if (i >= text.size() || text[i] != separator)
        return false;
    ++i;
    int after = 0;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80) {
        ++after;
        ++i;
    }
    // Digits after the separator are always needed, and digits before it only for a comma: ".5"
    // has decimal form but ",5" and "12," do not.
    return i == text.size() && after > 0 && (before > 0 || separator == u'.');
}

double ParseNumber(QStringView text, DecimalMark mark, bool* ok)
{
    QString number = text.toString();
    // The comma is swapped only where the cell is exactly one decimal number, so "1,234,5" reaches
    // ParseDecimal unchanged.
    if (mark == DecimalMark::Comma && HasDecimalForm(text, u','))
        number.replace(u',', u'.');
    return ParseDecimal(number, ok);
}

} // namespace

std::optional<WellReading> ReadCellValue(QStringView cell, DecimalMark mark)
{
    const QStringView text = cell.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (IsSaturationWord(text) || IsStars(text))
        return WellReading{WellState::Overflow, 0};
    // ">4.000" is an overflow only when a number follows the sign, and the bound itself is
    // dropped; ">abc" is no value at all.
    if (text.front() == u'>') {
        bool ok = false;
        ParseNumber(text.mid(1).trimmed(), mark, &ok);
        if (ok)
            return WellReading{WellState::Overflow, 0};
        return std::nullopt;
    }
    bool ok = false;
    const double value = ParseNumber(text, mark, &ok);
    if (!ok)
        return std::nullopt;
    return WellReading{WellState::Value, value};
}

DecimalMark DetectDecimalMark(const CellTable& table)
{
    int commas = 0;
    int points = 0;
    for (const QStringList& row : table) {
        for (const QString& cell : row) {
            const QStringView text = QStringView(cell).trimmed();
            if (HasDecimalForm(text, u','))
                ++commas;
            else if (HasDecimalForm(text, u'.'))
                ++points;
        }
    }
    // A tie, including a table with no decimal cells, gives Point.
    return commas > points ? DecimalMark::Comma : DecimalMark::Point;
}
