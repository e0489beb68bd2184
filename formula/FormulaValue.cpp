/*
 * Builds formula values of exactly one kind through the From factories, reads them back as a
 * number or as text, and compares them kind by kind. NumberText turns a double into a
 * general-format text of at most 15 significant digits, switching to exponent form only for very
 * large or very small magnitudes. FormulaError keeps the message, the 1-based position and the
 * translatable reason next to the UTF-8 text that what() returns.
 */
#include "formula/FormulaValue.h"

#include <charconv>
#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------------------------------------------
// FormulaValue

FormulaValue FormulaValue::FromNumber(double value)
{
    FormulaValue v;
    v.m_kind = Kind::Number;
    v.m_number = value;
    return v;
}

FormulaValue FormulaValue::FromBoolean(bool value)
{
    FormulaValue v;
    v.m_kind = Kind::Boolean;
    v.m_bool = value;
    return v;
}

FormulaValue FormulaValue::FromInteger(int value)
{
    FormulaValue v;
    v.m_kind = Kind::Integer;
    v.m_int = value;
    return v;
}

double FormulaValue::AsNumber() const
{
    switch (m_kind) {
    case Kind::Number:
        return m_number;
    case Kind::Integer:
        // An int converts to double exactly, because every int fits in a double's 53-bit mantissa.
        return m_int;
    default:
        return 0.0;
    }
}

QString FormulaValue::ToText() const
{
    switch (m_kind) {
    case Kind::Number:
        return NumberText(m_number);
    case Kind::Integer:
        return QString::number(m_int);
    case Kind::Boolean:
        return m_bool ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Empty:
        break;
    }
    return QString();
}

QString FormulaValue::NumberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0.0)
        return QStringLiteral("0");

    // 15 significant digits, correctly rounded: "d.dddddddddddddde[+-]x".
    char buffer[40];
    // A precision of 14 digits after the point gives 15 significant digits, correctly rounded.
    // fabs keeps the sign out of the buffer, so the sign is added again further down. For example,
    // 1/2.75 gives "3.63636363636364e-01".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 14);
    const char* ePos = std::find(buffer, result.ptr, 'e');
    int exponent = 0;
    // std::from_chars for int accepts a leading '-' but not a '+', so the '+' is skipped by hand.
    std::from_chars(ePos + (ePos[1] == '+' ? 2 : 1), result.ptr, exponent);

    std::string digits;
    digits.reserve(15);
    for (const char* p = buffer; p != ePos; ++p) {
        if (*p != '.')
            digits.push_back(*p);
    }
    // Trailing zeros go, but one digit always stays. For example, 2.0 gives "20000000000000",
    // which shrinks to "2".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string text;
    if (value < 0)
        text.push_back('-');
    // The exponent form is used only below 1E-5 or from 1E15 upward. For example, 1e20 gives
    // digits "1" and exponent 20, which becomes "1E20", and 1.5e-7 becomes "1.5E-7".
    if (exponent < -5 || exponent >= 15) {
        text.push_back(digits[0]);
        if (digits.size() > 1) {
            text.push_back('.');
            text.append(digits, 1, std::string::npos);
        }
        text.push_back('E');
        text.append(std::to_string(exponent));
    } else if (exponent < 0) {
        // For example, 0.0025 has exponent -3 and digits "25", giving "0." then two zeros then
        // "25", which is "0.0025".
        text.append("0.");
        text.append(size_t(-exponent - 1), '0');
        text.append(digits);
    } else {
        const size_t integerDigits = size_t(exponent) + 1;
        // The digits fill the integer part and are padded with zeros when they are short. For
        // example, 20 has exponent 1 and digits "2", giving "20"; 12.5 has digits "125", so the
        // point goes after 2 digits, giving "12.5".
        if (digits.size() <= integerDigits) {
            text.append(digits);
            text.append(integerDigits - digits.size(), '0');
        } else {
            text.append(digits, 0, integerDigits);
            text.push_back('.');
            text.append(digits, integerDigits, std::string::npos);
        }
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

bool FormulaValue::operator==(const FormulaValue& other) const
{
    // The kinds must match, so Integer 2 and Number 2.0 are unequal here, unlike in the
    // evaluator's = operator.
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Number:
        return m_number == other.m_number;
    case Kind::Integer:
        return m_int == other.m_int;
    case Kind::Boolean:
        return m_bool == other.m_bool;
    case Kind::Empty:
        break;
    }
    // Two Empty values are equal.
    return true;
}

FormulaError::FormulaError(const QString& message, int position, const QString& reason)
    : std::runtime_error(message.toStdString()), m_message(message), m_position(position), m_reason(reason)
{}
