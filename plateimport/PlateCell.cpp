/*
 * Sorts one trimmed table cell into a CellKind and, for readings, turns it into a PlateWell value.
 * ClassifyCell picks its tests by the first character: numbers and times for a digit, sign or
 * point, range marks for '>' and '<', well names and row labels for ASCII letters, and status
 * words last. ParseNumber, HasDecimalForm and the word lists are shared by these steps, and
 * ReadCellValue and LooksNumeric are thin entries over them. The returned cell's text is a view of
 * the caller's string, so that string must outlive the cell.
 */
#include "plateimport/PlateCell.h"

#include <charconv>
#include <cmath>

namespace {

constexpr int kMaxNumberLength = 40;
constexpr int kMaxPlateRows = 32; // a 1536-well plate: A .. AF
constexpr int kMaxPlateCols = 48;

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// ASCII letters compared without regard to case; a word of other characters never matches.
bool EqualsAny(QStringView text, std::initializer_list<QLatin1String> words)
{
    for (QLatin1String word : words) {
        if (text.size() != word.size())
            continue;
        bool same = true;
        for (qsizetype i = 0; same && i < word.size(); ++i) {
            const char16_t c = text[i].unicode();
            // Only a to z is upper-cased, so lowercase ASCII in the text meets the uppercase list
            // words; every other character must equal the word's byte exactly.
            const char16_t upper = c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c;
            same = upper == static_cast<unsigned char>(word.data()[i]);
        }
        if (same)
            return true;
    }
    return false;
}

// True when text has at least atLeast characters and every one is c: "**" fails with atLeast 3,
// while "?" passes with 1.
bool AllOf(QStringView text, QChar c, int atLeast)
{
    if (text.size() < atLeast)
        return false;
    for (QChar x : text)
        if (x != c)
            return false;
    return true;
}

// The longest status word; anything longer is no status word.
constexpr qsizetype kMaxWordLength = 12;

bool IsSaturationWord(QStringView text)
{
    if (AllOf(text, u'*', 3))
        return true;
    // The length test turns away long text before the list is scanned.
    return text.size() <= kMaxWordLength &&
           EqualsAny(text,
                     {QLatin1String("OVER"), QLatin1String("OVERFLOW"), QLatin1String("OVRFLW"), QLatin1String("OVFLW"),
                      QLatin1String("SAT"), QLatin1String("SATURATED"), QLatin1String("RANGE"), QLatin1String("RANGE?"),
                      QLatin1String("OUT OF RANGE"), QLatin1String("OUTOFRANGE"), QLatin1String("OOR")});
}

bool IsFailureWord(QStringView text)
{
    if (AllOf(text, u'?', 1))
        return true;
    return text.size() <= kMaxWordLength &&
           EqualsAny(text, {QLatin1String("MISSED"),  QLatin1String("MISSING"), QLatin1String("MASKED"),
                            QLatin1String("MISS"),    QLatin1String("ERROR"),   QLatin1String("ERR"),
                            QLatin1String("INVALID"), QLatin1String("FAIL"),    QLatin1String("FAILED"),
                            QLatin1String("N/A"),     QLatin1String("NA"),      QLatin1String("NAN"),
                            QLatin1String("INF"),     QLatin1String("-INF"),    QLatin1String("INFINITY"),
                            QLatin1String("NO READ"), QLatin1String("NOREAD"),  QLatin1String("#N/A"),
                            QLatin1String("#DIV/0!"), QLatin1String("#VALUE!"), QLatin1String("#REF!"),
                            QLatin1String("#NAME?"),  QLatin1String("#NUM!"),   QLatin1String("#NULL!"),
                            QLatin1String("#ERROR")});
}

// A number with "." (and, for a comma file, with a decimal comma): digits, one sign, one separator, an exponent.
std::optional<double> ParseNumber(QStringView text, DecimalMark mark)
{
    if (text.isEmpty() || text.size() > kMaxNumberLength)
        return std::nullopt;
    // Commas become points only when the whole text is one decimal-comma number, so "1,5" reads as
    // 1.5 but "1,234,5" or "1,5e3" keeps its commas and is refused below; with Point a comma is
    // always refused, and a point is accepted under either mark.
    const bool comma = mark == DecimalMark::Comma && HasDecimalForm(text, u',');
    char buf[kMaxNumberLength + 1];
    int n = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (comma && u == u',') {
            buf[n++] = '.';
            continue;
        }
        if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u'+' || u == u'-' || u == u'e' || u == u'E'))
            return std::nullopt;
        buf[n++] = static_cast<char>(u);
    }
    const char* first = buf;
    // std::from_chars does not take a leading '+', so it is skipped; "+-1" keeps its '+' and
    // fails.
    if (n > 1 && buf[0] == '+' && buf[1] != '-')
        ++first;
    double value = 0;
    const std::from_chars_result result = std::from_chars(first, buf + n, value);
    // The whole buffer must be consumed and the value must be finite, so "1.5x" and "1e999" give
    // nothing.
    if (result.ec != std::errc() || result.ptr != buf + n || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "A" .. "Z" give 0 .. 25, "AA" .. "AF" give 26 .. 31; -1 for anything else.
int RowOf(QStringView letters)
{
    if (letters.size() == 1) {
        const char16_t c = letters[0].toUpper().unicode();
        return c >= u'A' && c <= u'Z' ? c - u'A' : -1;
    }
    // Two letters only name rows beyond Z when the first is A: "AC" gives 28, "BA" gives -1.
    if (letters.size() == 2 && letters[0].toUpper() == u'A') {
        const char16_t c = letters[1].toUpper().unicode();
        return c >= u'A' && c <= u'F' ? 26 + (c - u'A') : -1;
    }
    return -1;
}

bool IsTime(QStringView text)
{
    // h:mm, h:mm:ss, with optional fractions of a second; hours up to three digits.
    int groups = 0;
    int digits = 0;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsAsciiDigit(c)) {
            ++digits;
            // The first group may have up to three digits and later ones at most two: "123:45"
            // passes, "1:234" fails.
            if ((groups == 0 && digits > 3) || (groups > 0 && digits > 2))
                return false;
        } else if (c == u':' && digits > 0 && groups < 2) {
            // A minutes group must have exactly two digits before a further colon, so "1:5:00"
            // fails.
            if (groups > 0 && digits != 2)
                return false;
            ++groups;
            digits = 0;
        } else {
            break;
        }
    }
    // At least one colon is needed and the last group must have two digits, so "10" and "1:5" are
    // not times.
    if (groups == 0 || digits != 2)
        return false;
    // An optional fraction needs at least one digit: "0:00:30." fails, "0:00:30.25" passes.
    if (i < text.size() && text[i] == u'.') {
        ++i;
        const qsizetype from = i;
        while (i < text.size() && IsAsciiDigit(text[i]))
            ++i;
        if (i == from)
            return false;
    }
    // Any character left after the time rejects it.
    return i == text.size();
}

} // namespace

bool HasDecimalForm(QStringView text, QChar separator)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    int before = 0;
    while (i < text.size() && IsAsciiDigit(text[i])) {
        ++before;
        ++i;
    }
    if (i >= text.size() || text[i] != separator)
        return false;
    ++i;
    int after = 0;
    while (i < text.size() && IsAsciiDigit(text[i])) {
        ++after;
        ++i;
    }
    // A comma number needs a digit before the separator while a point one does not: ".5" passes,
    // ",5" fails; both need a digit after it, so "5." fails.
    return i == text.size() && after > 0 && (before > 0 || separator == u'.');
}

bool LooksNumeric(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    // The Comma mark is used because it also accepts points, so "1.5" and "1,5" both count as
    // numeric.
    return ParseNumber(trimmed, DecimalMark::Comma).has_value();
}

bool PlateCell::IsInteger(int expected) const
{
    // The digit-only test rejects "1.0", "+1" and "1e0" even when the value matches; "01" with
    // expected 1 passes.
    if (kind != CellKind::Number || value != expected)
        return false;
    for (QChar c : text)
        if (!IsAsciiDigit(c))
            return false;
    return true;
}

PlateWell PlateCell::Reading() const
{
    switch (kind) {
    case CellKind::Number:
        return {PlateWell::State::Value, value};
    case CellKind::Overflow:
        return {PlateWell::State::Overflow, 0};
    case CellKind::Failed:
        return {PlateWell::State::Failed, 0};
    default:
        break;
    }
    // Every kind that is not a reading yields a default PlateWell.
    return {};
}

PlateCell ClassifyCell(QStringView raw, DecimalMark mark)
{
    PlateCell cell;
    cell.text = raw.trimmed();
    const QStringView text = cell.text;
    if (text.isEmpty())
        return cell;
    const QChar first = text.front();
    // Text led by a digit, sign or point is tried as a number, then a time, then a failure word
    // such as "-INF"; it never becomes a well, a row label or a range mark.
    if (IsAsciiDigit(first) || first == u'-' || first == u'+' || first == u'.') {
        if (const auto number = ParseNumber(text, mark)) {
            cell.kind = CellKind::Number;
            cell.value = *number;
        } else if (IsTime(text)) {
            cell.kind = CellKind::Time;
        } else {
            cell.kind = IsFailureWord(text) ? CellKind::Failed : CellKind::Text;
        }
        return cell;
    }
    if (first == u'>' || first == u'<') {
        // ">4.000" is beyond the reader's range; "<0.010" below what it can tell apart: neither is a usable OD.
        if (ParseNumber(text.mid(1).trimmed(), mark))
            cell.kind = first == u'>' ? CellKind::Overflow : CellKind::Failed;
        else
            cell.kind = CellKind::Text;
        return cell;
    }
    if (first.isLetter() && first.unicode() < 0x80) {
        qsizetype letters = 0;
        // Counting stops at three letters, so "OVER" or "NAN" gives three and skips the row
        // lookup, leaving them to the word tests below.
        while (letters < text.size() && letters < 3 && text[letters].isLetter() && text[letters].unicode() < 0x80)
            ++letters;
        const int row = letters <= 2 ? RowOf(text.left(letters)) : -1;
        // Letters alone that name a row make a row label: "AA" gives row 26.
        if (row >= 0 && letters == text.size()) {
            cell.kind = CellKind::RowLetter;
            cell.row = static_cast<unsigned char>(row);
            return cell;
        }
        const qsizetype digits = text.size() - letters;
        // Only one or two digits may follow the row: "AF48" gives row 31 and column 47, while
        // "A0", "A49" and "A123" fall through to the word tests.
        if (row >= 0 && digits >= 1 && digits <= 2) {
            int number = 0;
            bool ok = true;
            for (QChar c : text.mid(letters)) {
                ok = ok && IsAsciiDigit(c);
                number = number * 10 + (c.unicode() - u'0');
            }
            if (ok && number >= 1 && number <= kMaxPlateCols && row < kMaxPlateRows) {
                cell.kind = CellKind::Well;
                cell.row = static_cast<unsigned char>(row);
                cell.col = static_cast<unsigned char>(number - 1);
                return cell;
            }
        }
    }
    // A value the user masked in the reader's software is written between asterisks: it is not to be used.
    if (first == u'*' && text.size() >= 3 && text.back() == u'*' && ParseNumber(text.mid(1, text.size() - 2), mark))
        cell.kind = CellKind::Failed;
    else if (IsSaturationWord(text))
        cell.kind = CellKind::Overflow;
    else if (IsFailureWord(text))
        cell.kind = CellKind::Failed;
    else
        cell.kind = CellKind::Text;
    return cell;
}

std::optional<PlateWell> ReadCellValue(QStringView cell, DecimalMark mark)
{
    // ClassifyCell trims the text first, so blanks around a value never change the result.
    const PlateCell classified = ClassifyCell(cell, mark);
    if (!classified.IsReading())
        return std::nullopt;
    return classified.Reading();
}
