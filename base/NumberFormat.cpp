#include "base/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The 15 significant digits of |value| and the decimal exponent of the first one: |value| = d.ddd… × 10^exponent.
struct Digits
{
    char d[15];
    int exponent = 0;
    bool zero = true;

    char At(int power) const
    {
        const int i = exponent - power;
        return i >= 0 && i < 15 ? d[i] : '0';
    }
};

Digits SignificantDigits(double value)
{
    Digits out;
    if (value == 0 || !std::isfinite(value)) {
        std::fill(std::begin(out.d), std::end(out.d), '0');
        return out;
    }
    char buf[40];
    const std::to_chars_result end =
        std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific, 14);
    *end.ptr = '\0';
    // buf: "d.dddddddddddddde±xx", correctly rounded to 15 significant digits
    out.d[0] = buf[0];
    for (int i = 1; i < 15; ++i)
        out.d[i] = buf[i + 1];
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
    run.insert(run.begin(), '1');
}

QString Assemble(bool negative, std::string run, int decimals)
{
    // run holds the digits of value × 10^decimals; give it at least one digit before the point.
    while (static_cast<int>(run.size()) < decimals + 1)
        run.insert(run.begin(), '0');
    const std::size_t firstNonZero = run.find_first_not_of('0');
    std::string text = run.substr(0, run.size() - decimals);
    const std::size_t lead = text.find_first_not_of('0');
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
    const int high = std::max(digits.exponent, 0);
    std::string run = DigitRun(digits, high, -decimals);
    if (digits.At(-decimals - 1) >= '5')
        Increment(run);
    return Assemble(value < 0, std::move(run), decimals);
}

double RoundFixed(double value, int decimals)
{
    // Through the text, so the number is exactly the one a reader of the text would type back.
    bool ok = false;
    const double rounded = ParseDecimal(FormatFixed(value, decimals), &ok);
    return ok ? rounded : value;
}

QString PlainNumberText(double value)
{
    if (!std::isfinite(value))
        return FormatFixed(value, 0);
    const Digits digits = SignificantDigits(value);
    if (digits.zero)
        return QStringLiteral("0");
    int low = digits.exponent - 14;
    while (low < digits.exponent && digits.At(low) == '0')
        ++low;
    const int decimals = std::max(-low, 0);
    return Assemble(value < 0, DigitRun(digits, std::max(digits.exponent, 0), -decimals), decimals);
}

double ParseDecimal(const QString& text, bool* ok)
{
    // Digits, one optional sign, "." and an exponent: anything else (letters such as "inf", a decimal comma,
    // CJK digits) is not a number here, whatever the system's regional settings say.
    const QStringView trimmed = QStringView(text).trimmed();
    // Room for any finite double written out in fixed notation (309 digits before the point).
    char buf[512];
    bool converted = !trimmed.isEmpty() && trimmed.size() < static_cast<qsizetype>(sizeof buf);
    double value = 0;
    if (converted) {
        qsizetype n = 0;
        for (QChar c : trimmed) {
            const char16_t u = c.unicode();
            if (!((u >= '0' && u <= '9') || u == '.' || u == '+' || u == '-' || u == 'e' || u == 'E')) {
                converted = false;
                break;
            }
            buf[n++] = static_cast<char>(u);
        }
        const char* first = buf;
        if (converted && n > 1 && buf[0] == '+' && buf[1] != '-')
            ++first;
        if (converted) {
            const std::from_chars_result result = std::from_chars(first, buf + n, value);
            converted = result.ec == std::errc() && result.ptr == buf + n && std::isfinite(value);
        }
    }
    if (ok)
        *ok = converted;
    return converted ? value : 0.0;
}

std::optional<double> ParseDecimal(const QString& text)
{
    bool ok = false;
    const double value = ParseDecimal(text, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}
