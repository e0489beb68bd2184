#pragma once

#include <QString>

#include <optional>

// The one place where numbers become texts and texts become numbers, independent of the system's regional
// settings ("." is always the decimal point).

// The value with a fixed number of decimals, as the patterns "0.0000", "0.00" and "0.0" show it. Rounds the value's
// 15-significant-digit decimal form half away from zero, as a person reads the number: 0.125 gives "0.13",
// 1.005 gives "1.01". Never writes "-0.00": a value that rounds to zero has no sign.
QString FormatFixed(double value, int decimals);

// The number that FormatFixed's text stands for: the value rounded as the person reading that text sees it.
double RoundFixed(double value, int decimals);

// The value in plain decimal notation with up to 15 significant digits and no trailing zeros, never in exponent
// notation: 0.1 gives "0.1", 2 gives "2", 0.00005 gives "0.00005", -1.5 gives "-1.5". For writing numbers into
// formula texts.
QString PlainNumberText(double value);

// A decimal number written with "." (blanks around it allowed, exponent allowed); ok is false for anything else,
// the empty text, infinities and NaN included.
double ParseDecimal(const QString& text, bool* ok);

// The same, nothing for a text that is not a number.
std::optional<double> ParseDecimal(const QString& text);
