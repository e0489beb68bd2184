// The layouts readers' software writes, status words in cells, plates of other sizes and files that stop part way.
#include "PlateFixtures.h"
#include "XlsxBuilder.h"

#include "base/NumberFormat.h"
#include "experiment/Well.h"
#include "plateimport/PlateFile.h"
#include "plateimport/PlateImportMessages.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The fixture's 12 ODs of a row, raised by offset, with three decimals.
QStringList RowValues(int row, double offset = 0)
{
    // Each row has 12 cells, and each cell is formatted separately, so the reader meets the same
    // text that FormatFixed gives elsewhere in these fixtures.
    QStringList cells;
    for (int col = 0; col < 12; ++col)
        cells << FormatFixed(FixtureOd(row, col) + offset, 3);
    return cells;
}

// Maps a row index to its plate letter: 0 gives "A", 7 gives "H", 15 gives "P". It is only
// meaningful below 26, and WellNames handles larger rows.
QString Letter(int row)
{
    return QString(QChar(u'A' + row));
}

// Both ends are included, so Numbers(1, 12) gives the twelve column headers "1" to "12".
QStringList Numbers(int from, int to)
{
    QStringList cells;
    for (int n = from; n <= to; ++n)
        cells << QString::number(n);
    return cells;
}

// Well names row by row (A1, A2, …) or column by column (A1, B1, …), for rows × cols wells.
QStringList WellNames(int rows, int cols, bool columnMajor)
{
    QStringList names;
    // The outer loop runs over columns when columnMajor is set. So WellNames(8, 12, true) runs A1,
    // B1, …, H1, A2, and WellNames(8, 12, false) runs A1, A2, …, A12, B1.
    for (int a = 0; a < (columnMajor ? cols : rows); ++a)
        for (int b = 0; b < (columnMajor ? rows : cols); ++b) {
            const int row = columnMajor ? b : a;
            const int col = columnMajor ? a : b;
            // Rows past Z get a two-letter name, so row 26 becomes "AA". The 16-row plates used
            // here stop at "P".
            names << (row < 26 ? Letter(row) : QStringLiteral("A") + Letter(row - 26)) + QString::number(col + 1);
        }
    return names;
}

// The 96 fixture ODs in the order of WellNames(8, 12, columnMajor).
QStringList PlateValues(bool columnMajor, double offset = 0)
{
    QStringList values;
    for (const QString& well : WellNames(8, 12, columnMajor))
        values << FormatFixed(FixtureOd(well[0].unicode() - u'A', well.mid(1).toInt() - 1) + offset, 3);
    return values;
}

QString Text(const QStringList& lines)
{
    // Lines are joined with CRLF and a final CRLF is added, so the last line is ended like every
    // other line.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

::testing::AssertionResult IsFixturePlate(const PlateReading& plate, double offset)
{
    // Checks all 96 wells. The first well that is not in the Value state, or is more than 1e-9
    // from the fixture OD plus offset, fails the check and reports its name, OD and numeric state.
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 12; ++col) {
            const PlateWell& well = plate.At(row, col);
            if (well.state != PlateWell::State::Value || std::abs(well.od - (FixtureOd(row, col) + offset)) > 1e-9)
                return ::testing::AssertionFailure()
                       << qPrintable((Well{row, col}.Name())) << " holds " << well.od << " in state "
                       << static_cast<int>(well.state) << ", not " << FixtureOd(row, col) + offset;
        }
    return ::testing::AssertionSuccess();
}

// SoftMax-like endpoint export: a temperature before row A's values, a header naming it, no row labels.
QStringList TemperatureMatrix(bool header, const QString& sep)
{
    // The %1 places the separator between the title words, so the first line is split the same way
    // as the data.
    QStringList lines{QStringLiteral("Plate:%1Plate1%1Endpoint%1Absorbance").arg(sep)};
    if (header)
        lines << (QStringList{QString(), QStringLiteral("Temperature(°C)")} + Numbers(1, 12)).join(sep);
    for (int row = 0; row < 8; ++row)
        lines << (QStringList{QString(), row == 0 ? QStringLiteral("23.80") : QString()} + RowValues(row)).join(sep);
    return lines;
}

// Reads of a kinetic run, each with its time and temperature before row A, no blank line between them.
QStringList KineticMatrices(int reads)
{
    // A single header line covers all reads: an empty cell, then Time, Temperature and the columns
    // 1 to 12.
    QStringList lines{
        (QStringList{QString(), QStringLiteral("Time"), QStringLiteral("Temperature(°C)")} + Numbers(1, 12))
            .join(u'\t')};
    for (int read = 1; read <= reads; ++read)
        for (int row = 0; row < 8; ++row) {
            // The time is read × 10 seconds, padded to two digits: read 1 gives "00:00:10" and
            // read 3 gives "00:00:30".
            const QString time = QStringLiteral("00:00:%1").arg(read * 10, 2, 10, QLatin1Char('0'));
            lines << (QStringList{QString(), row == 0 ? time : QString(),
                                  row == 0 ? QStringLiteral("23.8") : QString()} +
                      RowValues(row, read * 0.01))
                         .join(u'\t');
        }
    return lines;
}

// Rows with further lines under each label (raw, blank-corrected), each labelled at its end or not at all.
QStringList RowGroups(const QString& sep, bool labels)
{
    // The trailing empty header cell sits above the label column that ends every data line.
    QStringList lines{(QStringList{QString()} + Numbers(1, 12) + QStringList{QString()}).join(sep)};
    for (int row = 0; row < 8; ++row) {
        // The first line of a row has the letter, the plain ODs and the label "450", or an empty
        // cell when labels is false.
        lines << (QStringList{Letter(row)} + RowValues(row) + QStringList{labels ? QStringLiteral("450") : QString()})
                     .join(sep);
        // The second line of a row has no letter, and its ODs are raised by 0.5. Its wells form
        // the second block, which is why the cases expect offset 0.5 in block 1.
        lines << (QStringList{QString()} + RowValues(row, 0.5) +
                  QStringList{labels ? QStringLiteral("Blank 450") : QString()})
                     .join(sep);
    }
    return lines;
}

QStringList WellColumns(const QString& sep)
{
    // Wells run column by column along the header. Each later line is one whole plate, and "Plate
    // 2" is raised by 0.1.
    return {(QStringList{QStringLiteral("Plate")} + WellNames(8, 12, true)).join(sep),
            (QStringList{QStringLiteral("Plate 1")} + PlateValues(true)).join(sep),
            (QStringList{QStringLiteral("Plate 2")} + PlateValues(true, 0.1)).join(sep)};
}

QStringList KineticWellColumns(const QString& sep)
{
    // Here the well names run row by row, after a time cell and a temperature cell.
    QStringList lines{
        (QStringList{QStringLiteral("Time"), QStringLiteral("T° 450")} + WellNames(8, 12, false)).join(sep)};
    for (int read = 1; read <= 3; ++read)
        lines << (QStringList{QStringLiteral("0:00:%1").arg(read * 10), QStringLiteral("37.0")} +
                  PlateValues(false, read * 0.01))
                     .join(sep);
    return lines;
}

// One line per well, column by column; cells gives the line's cells around the well name.
QStringList WellList(const QString& header, const std::function<QStringList(const QString&, int, int)>& cells,
                     const QString& sep)
{
    QStringList lines;
    // An empty header is left out, so the file can start straight with well lines or with lines
    // the caller puts first.
    if (!header.isEmpty())
        lines << header;
    for (const QString& well : WellNames(8, 12, true))
        lines << cells(well, well[0].unicode() - u'A', well.mid(1).toInt() - 1).join(sep);
    return lines;
}

QString Od(int row, int col, double offset = 0)
{
    return FormatFixed(FixtureOd(row, col) + offset, 3);
}

struct LayoutCase
{
    // Used as the gtest case name by the name generator of the instantiation.
    const char* name;
    // Raw lines, before Text adds the CRLF endings.
    QStringList lines;
    QStringList labels; // every block's label as the user sees it; not checked when empty
    int block;          // the block whose wells hold the fixture ODs raised by offset
    double offset;
};

class PlateLayouts : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(PlateLayouts, EveryWellInPlace)
{
    const LayoutCase& c = GetParam();
    // Each case is fed to the reader as UTF-8 text with CRLF line ends.
    const PlateFileContents contents = ReadPlateData(Text(c.lines).toUtf8());

    // "f" only stands for the file name inside the printed problem message.
    ASSERT_TRUE(contents.ok()) << qPrintable(PlateProblemMessage(contents, QStringLiteral("f")));
    if (!c.labels.isEmpty()) {
        QStringList labels;
        // Block labels are numbered from 1 in the expected lists, so index 0 gives "1: …".
        for (int i = 0; i < contents.plates.size(); ++i)
            labels << BlockLabel(contents.plates[i], i);
        EXPECT_EQ(labels, c.labels);
    }
    // Asserted first, so that a reader that finds fewer blocks stops the test here instead of
    // indexing past the end.
    ASSERT_LT(c.block, contents.plates.size());
    EXPECT_TRUE(IsFixturePlate(contents.plates[c.block], c.offset));
    // Every layout must also read without warnings. A stray unread table counts as a failure.
    EXPECT_TRUE(PlateFileWarnings(contents).isEmpty()) << qPrintable(PlateFileWarnings(contents).join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Readers, PlateLayouts,
    ::testing::Values(
        LayoutCase{"TemperatureBeforeRowAUnderHeader", TemperatureMatrix(true, QStringLiteral("\t")), {}, 0, 0},
        LayoutCase{"TemperatureBeforeRowAWithoutHeader", TemperatureMatrix(false, QStringLiteral("\t")), {}, 0, 0},
        LayoutCase{"TemperatureBeforeRowABlankSeparated", TemperatureMatrix(false, QStringLiteral("   ")), {}, 0, 0},
        LayoutCase{"EndpointThenKineticReads",
                   TemperatureMatrix(true, QStringLiteral("\t")) + QStringList{QString()} + KineticMatrices(3),
                   {},
                   3,
                   0.03},
        LayoutCase{"KineticReadsAreNamedByTime",
                   KineticMatrices(2),
                   {QStringLiteral("1: read 1 (00:00:10)"), QStringLiteral("2: read 2 (00:00:20)")},
                   1,
                   0.02},
        LayoutCase{"RowGroupsLabelledAtTheEnd",
                   RowGroups(QStringLiteral("\t"), true),
                   {QStringLiteral("1: 450 nm"), QStringLiteral("2: 450 nm · blank-corrected")},
                   1,
                   0.5},
        LayoutCase{"RowGroupsWithoutLabels",
                   RowGroups(QStringLiteral(";"), false),
                   {QStringLiteral("1"), QStringLiteral("2: line 2 of each row")},
                   0,
                   0},
        LayoutCase{"ColumnPerWellOneBlockPerLine",
                   WellColumns(QStringLiteral(",")),
                   {QStringLiteral("1: Plate 1"), QStringLiteral("2: Plate 2")},
                   1,
                   0.1},
        LayoutCase{"KineticTimeColumnThenWells",
                   KineticWellColumns(QStringLiteral("\t")),
                   {QStringLiteral("1: read 1 (0:00:10)"), QStringLiteral("2: read 2 (0:00:20)"),
                    QStringLiteral("3: read 3 (0:00:30)")},
                   2,
                   0.03},
        LayoutCase{"KineticTimeColumnBlankSeparated", KineticWellColumns(QStringLiteral(" ")), {}, 0, 0.01},
        LayoutCase{"ValueBeforeWell",
                   WellList(
                       QStringLiteral("OD;Well"),
                       [](const QString& well, int row, int col) {
                           // The OD comes before the well name, and the header names both columns.
                           return QStringList{Od(row, col), well};
                       },
                       QStringLiteral(";")),
                   {QStringLiteral("1")},
                   0,
                   0},
        LayoutCase{
            "ListColumnsNamedByTheirHeader",
            WellList(
                QStringLiteral("Well,Content,Raw 450,Blank corrected"),
                [](const QString& well, int row, int col) {
                    // Two numeric columns follow the name and a text content cell ("S1" … "S12").
                    // Each numeric column becomes a block named after its header, and the
                    // blank-corrected one is raised by 0.5.
                    return QStringList{well, QStringLiteral("S%1").arg(col + 1), Od(row, col), Od(row, col, 0.5)};
                },
                QStringLiteral(",")),
            {QStringLiteral("1: 450 nm · raw"), QStringLiteral("2: blank-corrected")},
            1,
            0.5},
        LayoutCase{"ListWithLineNumbers",
                   WellList(
                       QStringLiteral("No.\tWell\tOD"),
                       [](const QString& well, int row, int col) {
                           // The leading number counts wells column by column: A1 is 1, B1 is 2,
                           // A2 is 9 and H12 is 96. It must not be taken as a reading.
                           return QStringList{QString::number(col * 8 + row + 1), well, Od(row, col)};
                       },
                       QStringLiteral("\t")),
                   {QStringLiteral("1")},
                   0,
                   0},
        LayoutCase{
            "KineticListWithCycleAndTimeLines",
            QStringList{QStringLiteral("Cycle Nr.\t1\t2\t3"), QStringLiteral("Time [s]\t0\t30\t60"),
                        QStringLiteral("Temp. [°C]\t37\t37\t37")} +
                WellList(
                    QString(),
                    [](const QString& well, int row, int col) {
                        // Each well line holds one OD per cycle, raised by 0, 0.01 and 0.02. The
                        // three lines above give the cycles' times, so block 2 is cycle 3 at
                        // offset 0.02.
                        return QStringList{well, Od(row, col), Od(row, col, 0.01), Od(row, col, 0.02)};
                    },
                    QStringLiteral("\t")),
            {QStringLiteral("1: read 1 (0 s)"), QStringLiteral("2: read 2 (30 s)"), QStringLiteral("3: read 3 (60 s)")},
            2,
            0.02},
        LayoutCase{"WavelengthAfterEachRow",
                   [] {
                       // No header line: each row is its letter, its 12 ODs and "450" at the end,
                       // which becomes the block's wavelength.
                       QStringList lines;
                       for (int row = 0; row < 8; ++row)
                           lines << (QStringList{Letter(row)} + RowValues(row) + QStringList{"450"}).join(u'\t');
                       return lines;
                   }(),
                   {QStringLiteral("1: 450 nm")},
                   0,
                   0},
        // A number above the block (a temperature, "-0.000") never names it; the nearest text does.
        LayoutCase{"TitleFromTextNeverFromNumbers",
                   [] {
                       // "-0.000" lies between the title text and the header. It is closer to the
                       // block, but "Read 2" must still become the label.
                       QStringList lines{QStringLiteral("Read 2"), QStringLiteral("-0.000"),
                                         (QStringList{"<>"} + Numbers(1, 12)).join(u';')};
                       for (int row = 0; row < 8; ++row)
                           lines << (QStringList{Letter(row)} + RowValues(row)).join(u';');
                       return lines;
                   }(),
                   {QStringLiteral("1: Read 2")},
                   0,
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlateStatusWords, MarkTheirWellsAndNeverCountAsValues)
{
    // Each word is paired with the state its well must take.
    const struct
    {
        const char* word;
        PlateWell::State state;
    } words[] = {{"Missed", PlateWell::State::Failed},     {"ERROR", PlateWell::State::Failed},
                 {"range?", PlateWell::State::Overflow},   {"Out of range", PlateWell::State::Overflow},
                 {"#N/A", PlateWell::State::Failed},       {"<0.010", PlateWell::State::Failed},
                 {"?????", PlateWell::State::Failed},      {"OVRFLW", PlateWell::State::Overflow},
                 {"n/a", PlateWell::State::Failed},        {"invalid", PlateWell::State::Failed},
                 {"Saturated", PlateWell::State::Overflow}};
    for (const auto& w : words) {
        // Each word is tried with tab, semicolon and blank-run separators.
        for (const char* sep : {"\t", ";", "   "}) {
            QStringList lines;
            for (int row = 0; row < 8; ++row) {
                QStringList cells = RowValues(row);
                if (row == 2)
                    cells[4] = QString::fromUtf8(w.word);
                lines << (QStringList{Letter(row)} + cells).join(QString::fromLatin1(sep));
            }
            // Blank-separated, a word with a blank splits; those are read from delimited files only.
            if (QString::fromUtf8(w.word).contains(u' ') && QLatin1String(sep) == QLatin1String("   "))
                continue;
            const PlateFileContents contents = ReadPlateData(Text(lines).toUtf8());
            ASSERT_TRUE(contents.ok()) << w.word << sep;
            const PlateReading& plate = contents.plates[0];
            EXPECT_EQ(plate.At(2, 4).state, w.state) << w.word << sep;
            // Only the word's well leaves the Value state, so 95 of 96 wells remain.
            EXPECT_EQ(plate.CountOf(PlateWell::State::Value), 95) << w.word << sep;
        }
    }
}

struct RefusalCase
{
    const char* name;
    QStringList lines;
    PlateFileProblem problem;
    // Each entry must occur somewhere in the message; the message may hold more text.
    QStringList says; // parts of the message
};

class PlateRefusals : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(PlateRefusals, NameWhereAndWhy)
{
    const RefusalCase& c = GetParam();
    const PlateFileContents contents = ReadPlateData(Text(c.lines).toUtf8());
    EXPECT_EQ(contents.problem, c.problem);
    // A refused file yields no plates at all, not a partial list.
    EXPECT_TRUE(contents.plates.isEmpty());
    const QString message = PlateProblemMessage(contents, QStringLiteral("run.txt"));
    for (const QString& part : c.says)
        EXPECT_TRUE(message.contains(part)) << qPrintable(part) << "\n" << qPrintable(message);
}

QStringList Matrix384()
{
    // The header runs 1 to 24. Each of the 16 rows A–P holds fixture row 0 followed by fixture row
    // 1, which gives 24 values.
    QStringList lines{(QStringList{QString()} + Numbers(1, 24)).join(u'\t')};
    for (int row = 0; row < 16; ++row)
        lines << (QStringList{Letter(row)} + RowValues(0) + RowValues(1)).join(u'\t');
    return lines;
}

QStringList List384()
{
    QStringList lines{QStringLiteral("Well;Temperature;OD")};
    // All 384 names run row by row, A1 … P24, each with a temperature cell before the OD.
    for (const QString& well : WellNames(16, 24, false))
        lines << QStringList{well, QStringLiteral("37.1"), QStringLiteral("0.250")}.join(u';');
    return lines;
}

QStringList Kinetic384()
{
    // A time column, then 384 well names. The two reads each carry 384 copies of "0.1".
    QStringList lines{(QStringList{QStringLiteral("Time")} + WellNames(16, 24, false)).join(u'\t')};
    for (int read = 1; read <= 2; ++read) {
        QStringList cells{QStringLiteral("0:00:%1").arg(read * 10)};
        for (int i = 0; i < 384; ++i)
            cells << QStringLiteral("0.1");
        lines << cells.join(u'\t');
    }
    return lines;
}

QStringList LabelledMatrix(int rows, int cols, const std::function<void(int, QStringList&)>& change = nullptr)
{
    QStringList lines{QStringLiteral("Absorbance"), (QStringList{"<>"} + Numbers(1, cols)).join(u'\t')};
    for (int row = 0; row < rows; ++row) {
        // The first cols fixture ODs are kept, and widths above 12 are padded with "0.5".
        QStringList cells = RowValues(row).mid(0, cols);
        while (cells.size() < cols)
            cells << QStringLiteral("0.5");
        if (change)
            change(row, cells);
        lines << (QStringList{Letter(row)} + cells).join(u'\t');
    }
    return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlateRefusals,
    ::testing::Values(
        RefusalCase{"Matrix384",
                    Matrix384(),
                    PlateFileProblem::OtherPlateSize,
                    {"384-well plate (16 × 24)", "line 1", "Only 96-well plates"}},
        RefusalCase{"List384", List384(), PlateFileProblem::OtherPlateSize, {"a well list of a 384-well plate"}},
        RefusalCase{
            "Kinetic384", Kinetic384(), PlateFileProblem::OtherPlateSize, {"a kinetic table of a 384-well plate"}},
        RefusalCase{"Matrix24", LabelledMatrix(4, 6), PlateFileProblem::OtherPlateSize, {"24-well plate (4 × 6)"}},
        RefusalCase{"BadCell",
                    LabelledMatrix(8, 12,
                                   [](int row, QStringList& cells) {
                                       if (row == 5)
                                           cells[6] = QStringLiteral("abc");
                                   }),
                    PlateFileProblem::NoPlate,
                    {"at line 8, cell 8 the program expected an absorbance and found \"abc\"", "Export the plate"}},
        RefusalCase{"StopsAtRowF",
                    LabelledMatrix(5, 12),
                    PlateFileProblem::NoPlate,
                    {"at line 8 the program expected row F of the plate and found the end of the file"}},
        RefusalCase{"RowGLost",
                    LabelledMatrix(8, 12).mid(0, 8) + QStringList{QStringLiteral("Operator: Li")},
                    PlateFileProblem::NoPlate,
                    {"at line 9, cell 1 the program expected row G of the plate and found \"Operator: Li\""}},
        RefusalCase{"ElevenColumns",
                    QStringList(8, RowValues(0).mid(0, 11).join(u' ')),
                    PlateFileProblem::NoPlate,
                    {"from line 1 it holds a block of 8 × 11 values"}},
        RefusalCase{"ListWithBadCell",
                    WellList(
                        QStringLiteral("Well;OD"),
                        [](const QString& well, int row, int col) {
                            return QStringList{well, row == 2 && col == 2 ? QStringLiteral("n.d.x") : Od(row, col)};
                        },
                        QStringLiteral(";")),
                    PlateFileProblem::NoPlate,
                    {"at line 20, cell 2 the program expected an absorbance and found \"n.d.x\""}},
        RefusalCase{"WellNamesWithoutValues",
                    {(QStringList{QStringLiteral("Plate")} + WellNames(8, 12, false)).join(u'\t')},
                    PlateFileProblem::NoPlate,
                    {"expected a line of absorbances under the well names"}},
        RefusalCase{"RowGroupOfAnotherLength",
                    [] {
                        // The header is index 0 and each row takes two lines, so row C sits at
                        // indexes 5 and 6.
                        QStringList lines = RowGroups(QStringLiteral("\t"), true);
                        lines.removeAt(6); // row C's second line
                        return lines;
                    }(),
                    PlateFileProblem::NoPlate,
                    {"expected as many lines as row A (2)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlateRefusals, WorkbookCellsAreNamedAsInTheSpreadsheet)
{
    // The sheet's row 1 holds the title and row 2 the column numbers, so row A is spreadsheet row
    // 3 and row D is row 6.
    QVector<QStringList> rows{{QStringLiteral("Absorbance")}, QStringList{QString()} + Numbers(1, 12)};
    for (int row = 0; row < 8; ++row) {
        QStringList cells = RowValues(row);
        if (row == 3)
            cells[9] = QStringLiteral("lamp");
        rows << (QStringList{Letter(row)} + cells);
    }
    XlsxBuilder book;
    book.AddSheet(QStringLiteral("Plate"), rows);

    // The workbook bytes go straight to the reader, with no sheet named.
    const PlateFileContents contents = ReadPlateData(book.Build());

    EXPECT_EQ(contents.problem, PlateFileProblem::NoPlate);
    const QString message = PlateProblemMessage(contents, QStringLiteral("book.xlsx"));
    EXPECT_TRUE(message.contains(QStringLiteral("at cell K6 the program expected an absorbance and found \"lamp\"")))
        << qPrintable(message);
}

TEST(PlatePartialPlates, WellsTheFileLacksAreMissing)
{
    // A 24-well read as a list, and a matrix whose unread cells are empty under its column header.
    QStringList list{QStringLiteral("Well;OD")};
    // 24 wells, A1 to H3, column by column. Everything from column 4 onward is absent from the
    // list.
    for (const QString& well : WellNames(8, 3, true))
        list << well + u';' + Od(well[0].unicode() - u'A', well.mid(1).toInt() - 1);
    QStringList matrix = LabelledMatrix(8, 12, [](int, QStringList& cells) {
        // Columns 4 to 12 are cleared but keep their place under the header.
        for (int col = 3; col < 12; ++col)
            cells[col].clear();
    });
    for (const QStringList& lines : {list, matrix}) {
        const PlateFileContents contents = ReadPlateData(Text(lines).toUtf8());
        ASSERT_TRUE(contents.ok()) << qPrintable(PlateProblemMessage(contents, QStringLiteral("f")));
        const PlateReading& plate = contents.plates[0];
        EXPECT_EQ(plate.CountOf(PlateWell::State::Value), 24);
        // A4 is the first well the file lacks in both layouts.
        EXPECT_EQ(plate.WellsIn(PlateWell::State::Missing).first(), QStringLiteral("A4"));
        // H3, the last well read, still holds its fixture OD.
        EXPECT_NEAR(plate.At(7, 2).od, FixtureOd(7, 2), 1e-9);
    }
}

// Tables beside the plates that cannot be read are named, so a wrong block is never taken unawares.
TEST(PlateFileWarnings, NameTheTablesNotRead)
{
    QStringList lines = LabelledMatrix(8, 12) + QStringList{QString()} + Matrix384();
    const PlateFileContents contents = ReadPlateData(Text(lines).toUtf8());
    ASSERT_TRUE(contents.ok());
    // Only the 96-well block becomes a plate. The other table must show up as a warning.
    EXPECT_EQ(contents.plates.size(), 1);
    const QStringList warnings = PlateFileWarnings(contents);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("from line 12"))) << qPrintable(warnings[0]);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("384-well plate"))) << qPrintable(warnings[0]);
}

TEST(PlateBlockLists, ManyBlocksShowTheFirstFewAndTheCount)
{
    QStringList lines{(QStringList{QStringLiteral("Time")} + WellNames(8, 12, false)).join(u'\t')};
    // The leading tab puts the 96 ODs after the read-number cell, in the header's row-by-row well
    // order.
    const QString values = u'\t' + PlateValues(false).join(u'\t');
    for (int read = 1; read <= 2400; ++read)
        lines << QString::number(read) + values;
    const PlateFileContents contents = ReadPlateData(Text(lines).toUtf8());
    ASSERT_TRUE(contents.ok());
    ASSERT_EQ(contents.plates.size(), 2400);
    const QString list = BlockListText(contents.plates);
    // The text must stay short however many blocks there are: the first few labels, then the
    // count.
    EXPECT_LT(list.size(), 200) << qPrintable(list);
    EXPECT_TRUE(list.startsWith(QStringLiteral("1: read 1 (1); 2: read 2 (2); 3: read 3 (3)"))) << qPrintable(list);
    EXPECT_TRUE(list.endsWith(QStringLiteral("(2400 blocks)"))) << qPrintable(list);

    // Appends reads until the file holds one block more than PlateSearch::kMaxBlocks.
    for (int read = 2401; read <= PlateSearch::kMaxBlocks + 1; ++read)
        lines << QString::number(read) + values;
    const PlateFileContents tooMany = ReadPlateData(Text(lines).toUtf8());
    EXPECT_EQ(tooMany.problem, PlateFileProblem::TooManyBlocks);
    EXPECT_TRUE(PlateProblemMessage(tooMany, QStringLiteral("f")).contains(QStringLiteral("more than 5000 blocks")));
}

TEST(PlateTextEncodings, Utf16WithoutMarkIsRead)
{
    // Both UTF-16 byte orders without a byte-order mark, each in two layouts. The reader must
    // detect the encoding and report the one it used.
    for (TextEncoding encoding : {TextEncoding::Utf16LENoMark, TextEncoding::Utf16BENoMark}) {
        for (FixtureLayout layout : {FixtureLayout::LabelledMatrix, FixtureLayout::WellList}) {
            const QByteArray bytes =
                EncodeText(FixturePlateText({layout, CellDelimiter::Tab, DecimalMark::Point}), encoding);
            const PlateFileContents contents = ReadPlateData(bytes);
            ASSERT_TRUE(contents.ok()) << static_cast<int>(contents.problem);
            EXPECT_EQ(contents.encoding, encoding);
            EXPECT_TRUE(IsFixturePlate(contents.plates[0], 0));
        }
    }
}

} // namespace
