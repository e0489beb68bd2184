#include "PlateFixtures.h"

#include "base/NumberFormat.h"

namespace {

QString Separator(CellDelimiter delimiter)
{
    switch (delimiter) {
    case CellDelimiter::Tab:
        return QStringLiteral("\t");
    case CellDelimiter::Semicolon:
        return QStringLiteral(";");
    case CellDelimiter::Comma:
        return QStringLiteral(",");
    case CellDelimiter::Blanks:
        break;
    }
    return QStringLiteral("   ");
}

QString Number(double value, const FixtureFormat& format)
{
    QString text = FormatFixed(value, 3);
    if (format.decimalMark == DecimalMark::Comma) {
        text.replace(u'.', u',');
        if (format.delimiter == CellDelimiter::Comma)
            text = u'"' + text + u'"';
    }
    return text;
}

QString Join(const QStringList& cells, const FixtureFormat& format)
{
    return cells.join(Separator(format.delimiter));
}

QStringList Header(const FixtureFormat& format)
{
    return {Join({QStringLiteral("酶标仪 EL-96"), QStringLiteral("2026-03-04 10:15")}, format),
            QStringLiteral("Wavelength: 450 nm"), QString()};
}

} // namespace

double FixtureOd(int row, int col)
{
    return (row + 1) * 0.1 + (col + 1) * 0.001;
}

QStringList FixtureMatrixLines(const FixtureFormat& format, const QString& wavelength, double offset)
{
    QStringList lines;
    if (!wavelength.isEmpty())
        lines << wavelength;
    if (format.layout == FixtureLayout::LabelledMatrix) {
        QStringList header{QStringLiteral("<>")};
        for (int col = 1; col <= 12; ++col)
            header << QString::number(col);
        lines << Join(header, format);
    }
    for (int row = 0; row < 8; ++row) {
        QStringList cells;
        if (format.layout != FixtureLayout::BareMatrix)
            cells << QString(QChar(u'A' + row));
        for (int col = 0; col < 12; ++col)
            cells << Number(FixtureOd(row, col) + offset, format);
        lines << Join(cells, format);
    }
    return lines;
}

QString FixturePlateText(const FixtureFormat& format)
{
    QStringList lines = Header(format);
    switch (format.layout) {
    case FixtureLayout::LabelledMatrix:
    case FixtureLayout::RowLabelMatrix:
    case FixtureLayout::BareMatrix:
        lines << FixtureMatrixLines(format, QString(), 0);
        lines << QString() << QStringLiteral("Operator: Li Ming") << QStringLiteral("End of report");
        break;
    case FixtureLayout::WellList:
    case FixtureLayout::PaddedWellList:
        if (format.layout == FixtureLayout::WellList)
            lines << Join({QStringLiteral("Well"), QStringLiteral("OD")}, format);
        for (int col = 0; col < 12; ++col) {
            for (int row = 0; row < 8; ++row) {
                const QString number = format.layout == FixtureLayout::PaddedWellList
                                           ? QStringLiteral("%1").arg(col + 1, 2, 10, QLatin1Char('0'))
                                           : QString::number(col + 1);
                lines << Join({QChar(u'A' + row) + number, Number(FixtureOd(row, col), format)}, format);
            }
        }
        break;
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}
