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

// The correctly rounded 15 significant digits of |value| from its shortest round-trip form, which is quick to make.
// That form s lies in the interval of numbers that read back as the value, and is the closest to the exact value x
// of all forms with as many digits. With 15 digits or fewer it is on the 15-digit grid and closer to x than half the
// grid's spacing (which is wider than a unit in the last place of a double): it is the rounded form. With 16 or 17
// digits, the grid's midpoint m between the two candidates has as many digits as s or fewer; were m strictly between
// s and x, it would be a closer form in the interval. So x rounds the way s does, unless s is m itself ("…50"): false
// then, and for subnormal numbers. exact: whether s had 15 digits or fewer (the digits stand for the value itself).
bool QuickSignificantDigits(double magnitude, Digits& out, bool* exact = nullptr)
{
    if (!std::isnormal(magnitude))
        return false;
    char buf[40];
    const std::to_chars_result end = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    if (end.ec != std::errc())
        return false;
    // buf: "d[.ddd…]e±xx" with 1 to 17 digits
    char digits[17];
    int count = 0;
    const char* p = buf;
    for (; p != end.ptr && *p != 'e'; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    int exponent = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), end.ptr, exponent);
    std::fill(digits + count, digits + 17, '0');
    const int tail = (digits[15] - '0') * 10 + (digits[16] - '0');
    if (tail == 50)
        return false;
    if (exact)
        *exact = count <= 15;
    if (tail > 50) {
        int i = 14;
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i < 0) {
            digits[0] = '1';
            ++exponent;
        } else {
            ++digits[i];
        }
    }
    std::copy(digits, digits + 15, out.d);
    out.exponent = exponent;
    out.zero = false;
    return true;
}

// The powers of ten a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestExactPower = 22;

// |value|'s 15 significant digits by arithmetic, for the numbers a plate gives: magnitude rounds to
// digits × 10^-decimals with digits a whole number below 10^15 (or 10^15 itself). Scaling by an exact power of ten
// is one rounding, at most 1/16 in numbers below 10^15, so the digits are certain unless the scaled number lies
// near the middle between two whole numbers: false then (and outside the range of exact powers), for the digit
// strings to decide.
bool FifteenDigitsByArithmetic(double magnitude, double& digits, int& decimals)
{
    if (!(magnitude >= 1e-8 && magnitude < 1e36))
        return false;
    // The decimal exponent of the first digit, or one less.
    int exponent = static_cast<int>(std::floor(std::ilogb(magnitude) * 0.30102999566398120));
    for (int attempt = 0; attempt < 2; ++attempt, ++exponent) {
        const int k = 14 - exponent;
        if (k > kLargestExactPower || k < -kLargestExactPower)
            return false;
        const double scaled = k >= 0 ? magnitude * kExactPowersOfTen[k] : magnitude / kExactPowersOfTen[-k];
        if (scaled >= 1e15)
            continue;
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        if (fraction > 0.375 && fraction < 0.625)
            return false;
        digits = fraction < 0.5 ? whole : whole + 1;
        decimals = k;
        return true;
    }
    return false;
}

// digits × 10^-decimals, correctly rounded as reading its text gives it (both factors are exact).
double ScaledByPowerOfTen(double digits, int decimals)
{
    return decimals >= 0 ? digits / kExactPowersOfTen[decimals] : digits * kExactPowersOfTen[-decimals];
}

// RoundFixed by arithmetic: the 15 digits rounded half up at the decimals asked for. False where the digit strings
// must decide.
bool RoundFixedByArithmetic(double value, int decimals, double& rounded)
{
    double digits = 0;
    int digitDecimals = 0;
    if (decimals < 0 || decimals > kLargestExactPower ||
        !FifteenDigitsByArithmetic(std::fabs(value), digits, digitDecimals))
        return false;
    const int drop = digitDecimals - decimals;
    double kept = digits;
    if (drop > 15) {
        kept = 0;
    } else if (drop > 0) {
        const auto whole = static_cast<quint64>(digits);
        quint64 unit = 1;
        for (int i = 0; i < drop; ++i)
            unit *= 10;
        quint64 quotient = whole / unit;
        if (whole % unit >= unit / 2)
            ++quotient;
        kept = static_cast<double>(quotient);
    }
    if (kept == 0) {
        rounded = 0;
        return true;
    }
    const double magnitude = ScaledByPowerOfTen(kept, drop > 0 ? decimals : digitDecimals);
    rounded = value < 0 ? -magnitude : magnitude;
    return true;
}

Digits SignificantDigits(double value)
{
    Digits out;
    if (value == 0 || !std::isfinite(value)) {
        std::fill(std::begin(out.d), std::end(out.d), '0');
        return out;
    }
    if (QuickSignificantDigits(std::fabs(value), out))
        return out;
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

std::optional<double> FifteenDigitNumber(double value)
{
    if (value == 0)
        return 0.0;
    if (!std::isfinite(value))
        return std::nullopt;
    double whole = 0;
    int decimals = 0;
    if (FifteenDigitsByArithmetic(std::fabs(value), whole, decimals)) {
        const double number = ScaledByPowerOfTen(whole, decimals);
        return value < 0 ? -number : number;
    }
    Digits digits;
    bool exact = false;
    if (QuickSignificantDigits(std::fabs(value), digits, &exact) && exact)
        return value;
    digits = SignificantDigits(value);
    char buf[32];
    char* p = buf;
    if (value < 0)
        *p++ = '-';
    p = std::copy(digits.d, digits.d + 15, p);
    *p++ = 'e';
    p = std::to_chars(p, buf + sizeof buf, digits.exponent - 14).ptr;
    double back = 0;
    const std::from_chars_result read = std::from_chars(buf, p, back);
    if (read.ec != std::errc() || read.ptr != p || !std::isnormal(back))
        return std::nullopt;
    return back;
}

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
    // The number FormatFixed's text stands for, read from its digits without making the text.
    if (!std::isfinite(value))
        return value;
    if (double rounded = 0; RoundFixedByArithmetic(value, decimals, rounded))
        return rounded;
    const Digits digits = SignificantDigits(value);
    std::string run = DigitRun(digits, std::max(digits.exponent, 0), -decimals);
    if (digits.At(-decimals - 1) >= '5')
        Increment(run);
    if (run.find_first_not_of('0') == std::string::npos)
        return 0;
    if (value < 0)
        run.insert(run.begin(), '-');
    run += 'e';
    run += std::to_string(-decimals);
    double rounded = 0;
    const std::from_chars_result read = std::from_chars(run.data(), run.data() + run.size(), rounded);
    return read.ec == std::errc() && std::isfinite(rounded) ? rounded : value;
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
