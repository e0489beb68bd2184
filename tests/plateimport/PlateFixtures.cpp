/*
 * Builds the text of plate-reader exports for the import tests: a 96-well plate of 8 rows by 12
 * columns whose wells hold FixtureOd, written as a labelled, row-labelled or bare matrix, as a
 * well list, or as TAB-separated sections in three vendors' layouts. FixturePlateText puts two
 * header lines and an empty line above the wells and ends every line, the last included, with CR
 * LF. The list builders return lines without endings, for the caller to join or to chain with
 * FixtureConcat. Only FixturePlateText and FixtureMatrixLines follow the format's delimiter and
 * decimal mark; the other builders always write TABs and a point.
 */
#include "PlateFixtures.h"

#include "base/NumberFormat.h"

namespace {

QString Separator(CellDelimiter delimiter)
{
    // Blanks, and any value outside the listed enumerators, fall through to three spaces between
    // cells.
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
    // With a decimal comma, a comma-delimited file quotes each number, for example "0,101", so the
    // mark is not read as a cell break.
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
    // The instrument name and timestamp are joined by the file's delimiter. The wavelength line
    // and the empty line after it are never split.
    return {Join({QStringLiteral("酶标仪 EL-96"), QStringLiteral("2026-03-04 10:15")}, format),
            QStringLiteral("Wavelength: 450 nm"), QString()};
}

} // namespace

double FixtureOd(int row, int col)
{
    // For example, C5 is row 2, column 4: 0.3 + 0.005 = 0.305.
    return (row + 1) * 0.1 + (col + 1) * 0.001;
}

QStringList FixtureMatrixLines(const FixtureFormat& format, const QString& wavelength, double offset)
{
    QStringList lines;
    // An empty wavelength writes no line, which is how FixturePlateText calls this.
    if (!wavelength.isEmpty())
        lines << wavelength;
    // Only LabelledMatrix gets the "<>" and 1..12 header. Every layout except BareMatrix starts
    // each row with its letter, A to H.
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
        // Wells are listed column by column: A1, B1, … H1, then A2, and so on to H12.
        for (int col = 0; col < 12; ++col) {
            for (int row = 0; row < 8; ++row) {
                // The padded form is always two digits, from A01 to H12.
                const QString number = format.layout == FixtureLayout::PaddedWellList
                                           ? QStringLiteral("%1").arg(col + 1, 2, 10, QLatin1Char('0'))
                                           : QString::number(col + 1);
                lines << Join({QChar(u'A' + row) + number, Number(FixtureOd(row, col), format)}, format);
            }
        }
        break;
    }
    // The join adds no ending to the last line, so one CR LF is appended.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

namespace {

// This always uses a point and three decimals, whatever the export format.
QStringList FamilyRowValues(int row, double offset)
{
    QStringList cells;
    for (int col = 0; col < 12; ++col)
        cells << FormatFixed(FixtureOd(row, col) + offset, 3);
    return cells;
}

QStringList ColumnNumbers()
{
    QStringList cells;
    for (int n = 1; n <= 12; ++n)
        cells << QString::number(n);
    return cells;
}

QString FamilyLetter(int row)
{
    return QString(QChar(u'A' + row));
}

} // namespace

// A labelled 8 × 12 matrix under a "<>" column header, TAB-separated.
QStringList FixtureTabMatrix(double offset, const QString& corner)
{
    // The corner cell comes first, then 1 to 12, all TAB-joined; each row follows the same way
    // under its letter.
    QStringList lines{(QStringList{corner} + ColumnNumbers()).join(u'\t')};
    for (int row = 0; row < 8; ++row)
        lines << (QStringList{FamilyLetter(row)} + FamilyRowValues(row, offset)).join(u'\t');
    return lines;
}

// A SoftMax plate section: the grids of all wavelengths side by side, row A led by the temperature.
QStringList FixtureSoftMaxPlate(const QString& plate, const QString& wavelengths, const QString& temperature)
{
    // Wavelengths are counted by single spaces; for example, "450 570 630" gives 3 grids.
    const int count = static_cast<int>(wavelengths.split(u' ').size());
    // After the four empty fields, the count fills the 14th field and the wavelength list the
    // 15th.
    QStringList lines{
        QStringLiteral("Plate:\t%1\t1.3\tPlateFormat\tEndpoint\tAbsorbance\tRaw\tFALSE\t1\t\t\t\t\t%2\t%3\t"
                       "1\t12\t96\t1\t8\tNone")
            .arg(plate)
            .arg(count)
            .arg(wavelengths)};
    QStringList header{QString(), QStringLiteral("Temperature(°C)")};
    // Each grid's 12 column numbers are followed by one empty cell, which separates it from the
    // next grid.
    for (int grid = 0; grid < count; ++grid)
        header << ColumnNumbers() << QString();
    lines << header.join(u'\t');
    for (int row = 0; row < 8; ++row) {
        // Two cells lead each row: an empty one, then the temperature, which is filled only on row
        // A.
        QStringList cells{QString(), row == 0 ? temperature : QString()};
        for (int grid = 0; grid < count; ++grid)
            cells << FamilyRowValues(row, 0.1 * grid) << QString();
        lines << cells.join(u'\t');
    }
    lines << QStringLiteral("~End");
    return lines;
}

// Gen5: a row group per plate row, raw, blank-corrected and a concentration each labelled at its end; A3 masked.
QStringList FixtureGen5Groups()
{
    QStringList lines{
        QStringLiteral("Plate Number\tPlate 2"),     QStringLiteral("Read\tAbsorbance Endpoint"),
        QStringLiteral("Wavelengths:\t450"),         QStringLiteral("Results"),
        QStringLiteral("Actual Temperature:\t25.0"), (QStringList{QString()} + ColumnNumbers()).join(u'\t')};
    for (int row = 0; row < 8; ++row) {
        QStringList raw = FamilyRowValues(row, 0);
        if (row == 0)
            raw[2] = u'*' + raw[2] + u'*';
        lines << (QStringList{FamilyLetter(row)} + raw + QStringList{QStringLiteral("450")}).join(u'\t');
        // Each plate row thus takes three lines, 24 in all, with the label of each line in its
        // last cell.
        lines << (QStringList{QString()} + FamilyRowValues(row, -0.05) + QStringList{QStringLiteral("Blank 450")})
                     .join(u'\t');
        lines << (QStringList{QString()} + FamilyRowValues(row, 20) + QStringList{QStringLiteral("Conc")}).join(u'\t');
    }
    return lines;
}

// The lists are flattened in the order given.
QStringList FixtureConcat(std::initializer_list<QStringList> parts)
{
    QStringList all;
    for (const QStringList& part : parts)
        all << part;
    return all;
}
