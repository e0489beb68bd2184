/*
 * Converts a well between its zero-based row and column and its name: a letter, then the column
 * number.
 */
#include "experiment/Well.h"

QString Well::Name() const
{
    QString name;
    name.reserve(3);
    AppendNameTo(name);
    return name;
}

void Well::AppendNameTo(QString& text) const
{
    text += QChar(u'A' + row);
    const int column = col + 1;
    // Only columns 10..12 get a tens digit; for example, row 7, col 11 gives "H12".
    if (column >= 10)
        text += QChar(u'0' + column / 10);
    text += QChar(u'0' + column % 10);
}

std::optional<Well> Well::FromName(QStringView name)
{
    if (name.size() < 2 || name.size() > 3)
        return std::nullopt;
    const char16_t letter = name[0].unicode();
    if (letter < u'A' || letter >= u'A' + kRows)
        return std::nullopt;
    int column = 0;
    for (qsizetype i = 1; i < name.size(); ++i) {
        const char16_t digit = name[i].unicode();
        // A '0' as the first digit is refused, so "A01" and "A0" give nothing and the column is at
        // least 1.
        if (digit < u'0' || digit > u'9' || (i == 1 && digit == u'0'))
            return std::nullopt;
        column = column * 10 + (digit - u'0');
    }
    // Two digits can reach 99, so columns above 12 are refused here.
    if (column > kCols)
        return std::nullopt;
    return Well{letter - u'A', column - 1};
}
