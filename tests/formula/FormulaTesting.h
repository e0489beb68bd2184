#pragma once

#include "formula/FormulaParser.h"

#include <QString>

#include <ostream>

// Readable QString values in GoogleTest failure output.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The text as the parser hands it to its scanner.
inline QString WithEndMark(const char* utf8)
{
    return U(utf8) + FormulaScanner::EndMark;
}
