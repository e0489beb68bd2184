/*
 * Implements the absorbance grid's text rules as free functions over ExperimentRecord. Pasted and
 * normalised values go through NormalizeAbsorbance, which keeps the two marks and otherwise writes
 * a four-decimal number. Typed text goes through ReadTypedAbsorbance instead, so a non-number can
 * be refused. Clipboard text is split by SplitDelimited twice, first into rows at CR and then into
 * cells at TAB, and copying writes that same layout.
 */
#include "experiment/AbsorbanceEditing.h"

#include "base/NumberFormat.h"
#include "experiment/ExperimentRecord.h"

namespace {

const QString kZero = QStringLiteral("0.0000");

// One level of the clipboard split: items separated by `delimiter`, with blanks (codes 1..32 except the delimiter
// and TAB, which separates cells) ending an item and skipped around items and separators.
QStringList SplitDelimited(const QString& text, QChar delimiter)
{
    // Example at row level: in "1 2\r\n3" the space ends "1" and a new item "2" starts, the LF
    // after the CR is skipped, and the items are "1", "2", "3".
    const auto isBlank = [delimiter](QChar c) {
        return c.unicode() >= 1 && c.unicode() <= 32 && c != QLatin1Char('\t') && c != delimiter;
    };
    const QChar quote = QLatin1Char('"');
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n && isBlank(text[p]))
        ++p;
    while (p < n) {
        QString item;
        if (text[p] == quote) {
            ++p;
            while (p < n) {
                if (text[p] == quote) {
                    // A doubled quote inside a quoted item stands for one quote. A single quote
                    // closes the item, and any text after it, up to the next blank or delimiter,
                    // becomes a separate item.
                    if (p + 1 < n && text[p + 1] == quote) {
                        item += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            // An unquoted item also stops at a NUL character, which then ends the whole split
            // below.
            while (p < n && !isBlank(text[p]) && text[p] != delimiter && text[p].unicode() != 0)
                ++p;
            item = text.mid(start, p - start);
        }
        items.append(item);
        while (p < n && isBlank(text[p]))
            ++p;
        if (p < n && text[p] == delimiter) {
            // A delimiter that is the last character adds an empty item, so "1\t" gives "1" and
            // "". Two delimiters in a row leave an empty item between them, so "1\t\t3" gives "1",
            // "", "3".
            if (p + 1 == n)
                items.append(QString());
            do
                ++p;
            while (p < n && isBlank(text[p]));
        } else if (p < n && text[p].unicode() == 0) {
            break;
        }
    }
    return items;
}

// The number a cell's text stands for; a lone comma is a decimal comma.
std::optional<double> AbsorbanceNumber(const QString& text)
{
    QString value = text.trimmed();
    // Spreadsheets in many locales write a decimal comma; one comma and no point can only be that.
    if (value.count(QLatin1Char(',')) == 1 && !value.contains(QLatin1Char('.')))
        value.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = ParseDecimal(value, &ok);
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace

QString NoReadingMark()
{
    return QStringLiteral("ERROR");
}

bool IsNoReadingMark(const QString& text)
{
    return QStringView(text).trimmed().compare(NoReadingMark(), Qt::CaseInsensitive) == 0;
}

QString NormalizeAbsorbance(const QString& text)
{
    // The marks are checked before any number parsing, so they are never turned into "0.0000".
    if (IsSaturationMark(text))
        return SaturationMark();
    if (IsNoReadingMark(text))
        return NoReadingMark();
    const std::optional<double> number = AbsorbanceNumber(text);
    return number ? FormatFixed(*number, 4) : kZero;
}

std::optional<QString> ReadTypedAbsorbance(const QString& text)
{
    // Unlike NormalizeAbsorbance, this does not recognise the no-reading mark, and a failed parse
    // gives nothing instead of zero.
    if (text.trimmed().isEmpty())
        return kZero;
    if (IsSaturationMark(text))
        return SaturationMark();
    const std::optional<double> number = AbsorbanceNumber(text);
    if (!number)
        return std::nullopt;
    return FormatFixed(*number, 4);
}

bool IsOutsideReaderRange(const QString& text)
{
    const std::optional<double> number = AbsorbanceNumber(text);
    // Both bounds lie inside the range: -0.5 and 10 are not flagged, but -0.6 is.
    return number && (*number < kLowestReading || *number > kHighestReading);
}

void NormalizeAllAbsorbances(ExperimentRecord& record)
{
    for (int col = 0; col < ExperimentRecord::kCols; ++col)
        for (int row = 0; row < ExperimentRecord::kRows; ++row)
            record.SetAbsorbance(row, col, NormalizeAbsorbance(record.Absorbance(row, col)));
}

void ClearAbsorbances(ExperimentRecord& record, const WellRange& range)
{
    for (int col = range.left; col <= range.right; ++col)
        for (int row = range.top; row <= range.bottom; ++row)
            record.SetAbsorbance(row, col, kZero);
    record.MarkChanged();
}

QString CopyAbsorbances(const ExperimentRecord& record, const WellRange& range)
{
    QString text;
    for (int row = range.top; row <= range.bottom; ++row) {
        for (int col = range.left; col <= range.right; ++col) {
            // Example: a two-by-two range gives "a\tb\r\nc\td\r\n".
            if (col > range.left)
                text += QLatin1Char('\t');
            text += record.Absorbance(row, col);
        }
        // CR alone is read as one line by too few programs; spreadsheets and text tools all read CR LF.
        text += QLatin1String("\r\n");
    }
    return text;
}

QVector<QStringList> SplitPasteText(const QString& text)
{
    // A LF is a blank at the row level, so it ends a row as well; CR LF counts once.
    QVector<QStringList> rows;
    for (const QString& row : SplitDelimited(text, QLatin1Char('\r')))
        rows.append(SplitDelimited(row, QLatin1Char('\t')));
    return rows;
}

std::optional<WellRange> PasteAbsorbances(ExperimentRecord& record, const WellRange& range, const QString& text)
{
    const QVector<QStringList> rows = SplitPasteText(text);
    std::optional<std::pair<int, int>> last;
    for (int i = 0; i < rows.size(); ++i) {
        for (int j = 0; j < rows[i].size(); ++j) {
            const int row = range.top + i;
            const int col = range.left + j;
            // Cells beyond the plate are skipped but still recorded as the last target, so the
            // returned range is clamped below. Example: rows of four cells pasted three deep at
            // row 6, column 10 put the last cell at row 8, column 13, and the selection ends at
            // row 7, column 11.
            if (row < ExperimentRecord::kRows && col < ExperimentRecord::kCols)
                record.SetAbsorbance(row, col, NormalizeAbsorbance(rows[i][j]));
            last = {row, col};
        }
    }
    if (!last)
        return std::nullopt;
    record.MarkChanged();
    return WellRange{range.left, range.top, std::min(last->second, ExperimentRecord::kCols - 1),
                     std::min(last->first, ExperimentRecord::kRows - 1)};
}

AbsorbanceKey ClassifyAbsorbanceKey(QChar& ch)
{
    // Full-width forms are converted before classifying, so they count as Value.
    if (ch == QChar(0x3002))
        ch = QLatin1Char('.');
    else if (ch == QChar(0xFF0C))
        ch = QLatin1Char(',');
    switch (ch.unicode()) {
    case 3:
        return AbsorbanceKey::Copy;
    case 8:
        return AbsorbanceKey::Clear;
    case 13:
        return AbsorbanceKey::Enter;
    case 22:
        return AbsorbanceKey::Paste;
    case 27:
        return AbsorbanceKey::Escape;
    default:
        break;
    }
    if (ch == QLatin1Char('.') || ch == QLatin1Char(',') || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')))
        return AbsorbanceKey::Value;
    if (ch == QLatin1Char('-'))
        return AbsorbanceKey::Sign;
    return AbsorbanceKey::Discard;
}

std::pair<int, int> NextWellOnEnter(const WellRange& selection, int currentCol)
{
    // Example: when the selection ends on the last row and the current column is 11, the walk goes
    // to {0, 0}. Otherwise it goes to the row under the selection's top, in the same column.
    if (selection.bottom == ExperimentRecord::kRows - 1)
        return {0, (currentCol + 1) % ExperimentRecord::kCols};
    return {selection.top + 1, currentCol};
}

bool IsCountKey(QChar ch)
{
    return ch.unicode() == 8 || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'));
}
