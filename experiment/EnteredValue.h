#pragma once

#include <QString>

#include <optional>

// A setting as it was entered: the text, kept so that a file writes back byte for byte ("0.50" stays "0.50"), and
// the value it reads as. The value is nothing for an empty text, which stands for the default, and for a text that
// does not read, which the calculation names in its message.
template <typename T> struct EnteredValue
{
    QString text;
    std::optional<T> value;

    bool IsEmpty() const { return text.trimmed().isEmpty(); }
    // Neither empty nor readable.
    bool IsInvalid() const { return !value && !IsEmpty(); }
    bool operator==(const EnteredValue& other) const { return text == other.text; }
    bool operator!=(const EnteredValue& other) const { return text != other.text; }
};
