#pragma once

#include <QString>

#include <stdexcept>

// The value of a formula. Arithmetic gives numbers, comparisons and and/or/not give truth values; the integer kind
// only comes from a variable reference (always 123) and the empty kind only from a call of an unknown function.
class FormulaValue
{
public:
    enum class Kind { Empty, Number, Boolean, Integer };

    FormulaValue() = default; // empty
    static FormulaValue FromNumber(double value);
    static FormulaValue FromBoolean(bool value);
    static FormulaValue FromInteger(int value);

    Kind GetKind() const { return m_kind; }
    bool IsEmpty() const { return m_kind == Kind::Empty; }
    bool IsNumber() const { return m_kind == Kind::Number; }
    bool IsBoolean() const { return m_kind == Kind::Boolean; }
    bool IsInteger() const { return m_kind == Kind::Integer; }

    // The number of a Number or Integer value; 0 for the other kinds.
    double AsNumber() const;
    // The truth value of a Boolean value; false for the other kinds.
    bool AsBoolean() const { return m_kind == Kind::Boolean && m_bool; }

    // Text form: a number in general format with up to 15 significant digits and '.' as the decimal point
    // ("0.363636363636364", "2", "1E20"), a truth value as "True"/"False", an empty value as "".
    QString ToText() const;
    // The text form of one number, as ToText gives it.
    static QString NumberText(double value);

    bool operator==(const FormulaValue& other) const;
    bool operator!=(const FormulaValue& other) const { return !(*this == other); }

private:
    Kind m_kind = Kind::Empty;
    bool m_bool = false;
    int m_int = 0;
    double m_number = 0.0;
};

// A compile or evaluation error of a formula. what() is the message in UTF-8.
class FormulaError : public std::runtime_error
{
public:
    // position: 1-based character of the text where the error was found, 0 when no one place is to blame. reason:
    // the message without its place, a fixed text the dictionary can translate; the message itself when empty.
    explicit FormulaError(const QString& message, int position = 0, const QString& reason = QString());
    QString Message() const { return m_message; }
    int Position() const { return m_position; }
    QString Reason() const { return m_reason.isEmpty() ? m_message : m_reason; }

private:
    QString m_message;
    int m_position = 0;
    QString m_reason;
};
