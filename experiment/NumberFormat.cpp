/*
 * Formats doubles as decimal text from their 15 significant digits, and parses decimal text in the
 * C locale. Both formatters read the digits out of printf's %.14e output into a Digits record,
 * take a run of decimal places from it with DigitRun, and join the sign, integer part and fraction
 * in Assemble. FormatFixed rounds half up on the next digit, while PlainNumberText drops trailing
 * zeros. Parsing rejects group separators and any result that is not finite.
 */
#include "experiment/NumberFormat.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The 15 significant digits of |value| and the decimal exponent of the first one: |value| = d.ddd… × 10^exponent.
struct Digits
{
    char d[15];
    int exponent = 0;
    bool zero = true;

    // Powers outside the 15 held digits read as '0'. For 123.45 the exponent is 2, so At(0) is
    // d[2] = '3' and At(-1) is '4'.
    char At(int power) const
    {
        const int i = exponent - power;
        return i >= 0 && i < 15 ? d[i] : '0';
    }
};

Digits SignificantDigits(double value)
{
    Digits out;
    // Zero and non-finite values keep exponent 0 and zero = true, with every digit '0'.
    if (value == 0 || !std::isfinite(value)) {
        std::fill(std::begin(out.d), std::end(out.d), '0');
        return out;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: "d.dddddddddddddde±xx"
    out.d[0] = buf[0];
    for (int i = 1; i < 15; ++i)
        out.d[i] = buf[i + 1];
    // After the leading digit, the point and 14 more digits, the 'e' sits at index 16; atoi reads
    // the signed exponent that follows it.
    out.exponent = std::atoi(buf + 17);
    out.zero = false;
    return out;
}

// Decimal digits from power `high` down to power `low`, as a string of '0'..'9'.
std::string DigitRun(const Digits& digits, int high, int low)
{
    std::string run;
    for (int p = high; p >= low; --p)
        run.push_back(digits.At(p));
    return run;
}

// Adds one to the last digit of a run of decimal digits; may grow the run by one digit.
void Increment(std::string& run)
{
    for (auto it = run.rbegin(); it != run.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // Every digit was 9 and is now 0, so a carry out grows the run: "999" becomes "1000".
    run.insert(run.begin(), '1');
}

QString Assemble(bool negative, std::string run, int decimals)
{
    // run holds the digits of value × 10^decimals; give it at least one digit before the point.
    while (static_cast<int>(run.size()) < decimals + 1)
        run.insert(run.begin(), '0');
    // Found before the leading zeros are stripped, to tell whether any digit is non-zero. A value
    // that rounds to all zeros gets no minus sign: -0.00004 at 4 decimals gives "0.0000".
    const std::size_t firstNonZero = run.find_first_not_of('0');
    std::string text = run.substr(0, run.size() - decimals);
    const std::size_t lead = text.find_first_not_of('0');
    // The integer part without leading zeros, or "0" when it is all zeros.
    text = lead == std::string::npos ? "0" : text.substr(lead);
    if (decimals > 0)
        text += "." + run.substr(run.size() - decimals);
    if (negative && firstNonZero != std::string::npos)
        text.insert(text.begin(), '-');
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString FormatFixed(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const Digits digits = SignificantDigits(value);
    // The run starts at the units digit at least, so a value below 1 still gets an integer digit.
    const int high = std::max(digits.exponent, 0);
    std::string run = DigitRun(digits, high, -decimals);
    // Rounds on the 15-digit decimal form, not the binary value. For 2.345 at 2 decimals, the run
    // is "234" and the next digit is '5', so the text is "2.35".
    if (digits.At(-decimals - 1) >= '5')
        Increment(run);
    return Assemble(value < 0, std::move(run), decimals);
}

QString PlainNumberText(double value)
{
    if (!std::isfinite(value))
        return FormatFixed(value, 0);
    const Digits digits = SignificantDigits(value);
    if (digits.zero)
        return QStringLiteral("0");
    // The lowest power the 15 digits reach, raised past trailing zeros. For 1.5 the digits are
    // 15000… with exponent 0, so low rises from -14 to -1, which gives one decimal: "1.5".
    int low = digits.exponent - 14;
    while (low < digits.exponent && digits.At(low) == '0')
        ++low;
    const int decimals = std::max(-low, 0);
    return Assemble(value < 0, DigitRun(digits, std::max(digits.exponent, 0), -decimals), decimals);
}

double ParseDecimal(const QString& text, bool* ok)
{
    static const QLocale locale = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    bool converted = false;
    const double value = locale.toDouble(text.trimmed(), &converted);
    // A result that is not finite counts as a failure, and every failure returns 0.0.
    converted = converted && std::isfinite(value);
    if (ok)
        *ok = converted;
    return converted ? value : 0.0;
}

double ParseDecimalDef(const QString& text, double def)
{
    bool ok = false;
    const double value = ParseDecimal(text, &ok);
    // def is returned for any text that ParseDecimal refuses.
    return ok ? value : def;
}
