// Reading plates from the text files that readers' software exports.
#include "PlateFixtures.h"

#include "experiment/Well.h"
#include "plateimport/PlateFile.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Checks every well of the 8 × 12 plate against FixtureOd(row, col) + offset within 1e-9,
// streaming the well's name so a failure says which well; the offset lets one check serve a plate
// whose fixture values were all raised by the same amount.
void ExpectFixturePlate(const PlateReading& plate, double offset = 0)
{
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 12; ++col) {
            const PlateWell& well = plate.At(row, col);
            // ASSERT_EQ inside a void helper returns from the helper only, so the first well
            // without a value ends the check there and its od is never compared, while the calling
            // test goes on.
            ASSERT_EQ(well.state, PlateWell::State::Value) << qPrintable((Well{row, col}.Name()));
            EXPECT_NEAR(well.od, FixtureOd(row, col) + offset, 1e-9) << qPrintable((Well{row, col}.Name()));
        }
}

// Reads a file from the directory named by CORVANE_TEST_DATA; a file that cannot be opened yields
// an empty QByteArray, which ReadPlateData is then handed like any other bytes.
QByteArray DataFile(const char* name)
{
    // With the variable unset, qEnvironmentVariable gives an empty string and the path becomes a
    // slash followed by the name.
    QFile file(qEnvironmentVariable("CORVANE_TEST_DATA") + u'/' + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using FormatCase = std::tuple<FixtureLayout, CellDelimiter, DecimalMark, TextEncoding>;

class PlateTextFormats : public ::testing::TestWithParam<FormatCase>
{
};

// Every layout in every delimiter, decimal mark and encoding reads back the same 96 values, in the right wells,
// with what was detected and the block's wavelength.
TEST_P(PlateTextFormats, ReadsEveryWellInPlace)
{
    const auto [layout, delimiter, mark, encoding] = GetParam();
    // The text is built in the given layout, delimiter and mark and only then turned into bytes in
    // the chosen encoding, so the reader gets no hint of any of the four and must detect them from
    // the bytes.
    const QByteArray bytes = EncodeText(FixturePlateText({layout, delimiter, mark}), encoding);

    const PlateFileContents contents = ReadPlateData(bytes);

    // Streaming the problem as an int makes a failure show which PlateFileProblem came back.
    ASSERT_TRUE(contents.ok()) << static_cast<int>(contents.problem);
    ASSERT_EQ(contents.plates.size(), 1);
    EXPECT_EQ(contents.encoding, encoding);
    EXPECT_EQ(contents.decimalMark, mark);
    // Blank-separated cells also split at the TABs of a TAB file, never the other way round.
    EXPECT_EQ(contents.delimiter, delimiter);
    EXPECT_EQ(contents.plates[0].title, QStringLiteral("450 nm"));
    ExpectFixturePlate(contents.plates[0]);
}

// Combine crosses 5 layouts, 4 delimiters, 2 decimal marks and 5 encodings into 200 cases, among
// them comma-separated cells holding decimal commas, where a separator must be told from a decimal
// mark.
INSTANTIATE_TEST_SUITE_P(AllFormats, PlateTextFormats,
                         ::testing::Combine(::testing::Values(FixtureLayout::LabelledMatrix,
                                                              FixtureLayout::RowLabelMatrix, FixtureLayout::BareMatrix,
                                                              FixtureLayout::WellList, FixtureLayout::PaddedWellList),
                                            ::testing::Values(CellDelimiter::Tab, CellDelimiter::Semicolon,
                                                              CellDelimiter::Comma, CellDelimiter::Blanks),
                                            ::testing::Values(DecimalMark::Point, DecimalMark::Comma),
                                            ::testing::Values(TextEncoding::Utf8, TextEncoding::Utf8Bom,
                                                              TextEncoding::Utf16LE, TextEncoding::Utf16BE,
                                                              TextEncoding::Gb18030)));

TEST(PlateTextImport, TwoWavelengthBlocksAndTheirDifference)
{
    const PlateFileContents contents = ReadPlateData(DataFile("two-wavelengths.txt"));

    ASSERT_TRUE(contents.ok());
    ASSERT_EQ(contents.plates.size(), 2);
    EXPECT_EQ(contents.plates[0].title, QStringLiteral("450 nm"));
    EXPECT_EQ(contents.plates[1].title, QStringLiteral("630 nm"));
    EXPECT_NEAR(contents.plates[0].At(0, 0).od, 0.512, 1e-9);
    EXPECT_NEAR(contents.plates[1].At(0, 0).od, 0.046, 1e-9);

    // "1-2" parses to BlockChoice{0, 1}, block 1 minus block 2 in each well: at A1 0.512 − 0.046 =
    // 0.466, at H12 2.105 − 0.051 = 2.054.
    const auto corrected = ChooseBlock(contents.plates, *ParseBlockChoice(QStringLiteral("1-2")));
    ASSERT_TRUE(corrected);
    EXPECT_NEAR(corrected->At(0, 0).od, 0.512 - 0.046, 1e-9);
    EXPECT_NEAR(corrected->At(7, 11).od, 2.105 - 0.051, 1e-9);
    // A well saturated at 450 nm has no difference either.
    EXPECT_EQ(contents.plates[0].At(1, 0).state, PlateWell::State::Overflow);
    EXPECT_EQ(corrected->At(1, 0).state, PlateWell::State::Overflow);
}

TEST(PlateTextImport, EuropeanSemicolonExportWithDecimalComma)
{
    // The semicolon cells, the decimal comma and the UTF-8 byte-order mark all have to be detected
    // from the file alone.
    const PlateFileContents contents = ReadPlateData(DataFile("semicolon-decimal-comma.csv"));

    ASSERT_TRUE(contents.ok());
    EXPECT_EQ(contents.delimiter, CellDelimiter::Semicolon);
    EXPECT_EQ(contents.decimalMark, DecimalMark::Comma);
    EXPECT_EQ(contents.encoding, TextEncoding::Utf8Bom);
    ASSERT_EQ(contents.plates.size(), 1);
    EXPECT_NEAR(contents.plates[0].At(0, 0).od, 0.087, 1e-9);
    EXPECT_NEAR(contents.plates[0].At(7, 11).od, 1.234, 1e-9);
}

TEST(PlateTextImport, WellListInLegacyCodePageWithTwoWavelengthColumns)
{
    // The list's two wavelength columns come back as two plates, titled 450 nm and 630 nm.
    const PlateFileContents contents = ReadPlateData(DataFile("well-list-gb18030.txt"));

    ASSERT_TRUE(contents.ok());
    EXPECT_EQ(contents.encoding, TextEncoding::Gb18030);
    ASSERT_EQ(contents.plates.size(), 2);
    EXPECT_EQ(contents.plates[0].title, QStringLiteral("450 nm"));
    EXPECT_EQ(contents.plates[1].title, QStringLiteral("630 nm"));
    EXPECT_NEAR(contents.plates[0].At(1, 0).od, 0.245, 1e-9); // B1, the list's second line
    EXPECT_NEAR(contents.plates[1].At(1, 0).od, 0.041, 1e-9);
}

// Each saturation mark a reader writes keeps the well apart from the measured ones, never as 0.
TEST(PlateTextImport, SaturationMarksAreKeptApart)
{
    // Four fixture values are swapped for four different saturation spellings; since replace
    // changes every occurrence, the counts below hold only while each value appears once in the
    // fixture text.
    QString text = FixturePlateText({FixtureLayout::LabelledMatrix, CellDelimiter::Tab, DecimalMark::Point});
    text.replace(QStringLiteral("0.101"), QStringLiteral("OVER"));
    text.replace(QStringLiteral("0.305"), QStringLiteral(">4.000"));
    text.replace(QStringLiteral("0.812"), QStringLiteral("*****"));
    text.replace(QStringLiteral("0.211"), QStringLiteral("Overflow"));

    const PlateFileContents contents = ReadPlateData(text.toUtf8());

    ASSERT_TRUE(contents.ok());
    const PlateReading& plate = contents.plates[0];
    // WellsIn lists the wells column by column (A1, C5, B11, H12); row by row would put B11 before
    // C5.
    EXPECT_EQ(plate.WellsIn(PlateWell::State::Overflow),
              (QStringList{QStringLiteral("A1"), QStringLiteral("C5"), QStringLiteral("B11"), QStringLiteral("H12")}));
    // 96 wells less the 4 marked ones leaves 92 measured values.
    EXPECT_EQ(plate.CountOf(PlateWell::State::Value), 92);
}

// A file cut short, or holding something else than a plate, says what it holds instead.
TEST(PlateTextImport, TruncatedMatrixIsNoPlate)
{
    // The fixture's lines end in CRLF; the kept lines are joined with bare LF, so the reader must
    // accept LF endings too.
    QStringList lines = FixturePlateText({FixtureLayout::LabelledMatrix, CellDelimiter::Tab, DecimalMark::Point})
                            .split(QStringLiteral("\r\n"));
    const PlateFileContents contents = ReadPlateData(lines.mid(0, 9).join(u'\n').toUtf8()); // header, "<>", A..E

    EXPECT_EQ(contents.problem, PlateFileProblem::NoPlate);
    // Rows A..E give a run of 5 value rows, each 12 cells wide, which the summary reports even
    // though no plate was found.
    EXPECT_EQ(contents.search.summary.longestValueRun, 5);
    EXPECT_EQ(contents.search.summary.widestValueRow, 12);
    EXPECT_TRUE(contents.plates.isEmpty());
}

TEST(PlateTextImport, TruncatedWellListLeavesTheRestMissing)
{
    const QString text = FixturePlateText({FixtureLayout::WellList, CellDelimiter::Semicolon, DecimalMark::Point});
    // Cutting before "A3;" keeps the entries A1..H2; unlike a cut matrix this still reads as a
    // plate, with the remaining 80 wells Missing.
    const PlateFileContents contents = ReadPlateData(text.left(text.indexOf(QStringLiteral("A3;"))).toUtf8());

    ASSERT_TRUE(contents.ok());
    EXPECT_EQ(contents.plates[0].CountOf(PlateWell::State::Value), 16);
    // A3 being the first missing well shows the list runs down each column before moving on to the
    // next.
    EXPECT_EQ(contents.plates[0].WellsIn(PlateWell::State::Missing).first(), QStringLiteral("A3"));
}

// The top-left corner of a 384-well plate is not a 96-well plate: the file holds a plate of another size.
QByteArray Plate384()
{
    // Sixteen rows A..P of 24 tab-separated 0.1 cells each, 384 wells whose top-left 8 × 12 corner
    // alone would look like a complete plate.
    QByteArray text;
    for (char row = 'A'; row <= 'P'; ++row)
        text += QByteArray(1, row) + QByteArray("\t0.1").repeated(24) + "\r\n";
    return text;
}

// One file's bytes and the problem they must produce; name becomes the test's name through the
// lambda at the end of the instantiation.
struct ProblemCase
{
    const char* name;
    QByteArray bytes;
    PlateFileProblem problem;
};

class PlateFileProblems : public ::testing::TestWithParam<ProblemCase>
{
};

TEST_P(PlateFileProblems, AreNamed)
{
    // Only the problem is compared; nothing else in the contents is checked here.
    EXPECT_EQ(ReadPlateData(GetParam().bytes).problem, GetParam().problem);
}

// Whitespace-only lines and a UTF-16 byte-order mark with nothing after it count as Empty, like no
// bytes at all; the two non-text headers are built with an explicit length of 10 so their embedded
// zero bytes stay in the array; two well lines under a title, and eight rows of eleven values, one
// column short, are NoPlate rather than OtherPlateSize.
INSTANTIATE_TEST_SUITE_P(
    Files, PlateFileProblems,
    ::testing::Values(
        ProblemCase{"Empty", QByteArray(), PlateFileProblem::Empty},
        ProblemCase{"Blanks", QByteArray(" \r\n\t\r\n"), PlateFileProblem::Empty},
        ProblemCase{"Utf16MarkOnly", QByteArray("\xFF\xFE"), PlateFileProblem::Empty},
        ProblemCase{"Binary",
                    QByteArray("\x7F"
                               "ELF\x02\x01\x01\x00\x00\x00",
                               10),
                    PlateFileProblem::NotText},
        ProblemCase{"Xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x00", 10),
                    PlateFileProblem::LegacyWorkbook},
        ProblemCase{"BrokenZip", QByteArray("PK\x03\x04garbage"), PlateFileProblem::BadWorkbook},
        ProblemCase{"Prose", QByteArray("Plate reader service report\r\nAll checks passed.\r\n"),
                    PlateFileProblem::NoPlate},
        ProblemCase{"StrayWell", QByteArray("Calibration\r\nA1;0.5\r\nB1;0.6\r\n"), PlateFileProblem::NoPlate},
        ProblemCase{"Plate384", Plate384(), PlateFileProblem::OtherPlateSize},
        ProblemCase{"ElevenColumns", QByteArray("0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1\n").repeated(8),
                    PlateFileProblem::NoPlate}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlateTextImport, CellValues)
{
    // Each row gives the cell text, the decimal mark in force and the expected reading;
    // std::nullopt means the text is no cell value at all.
    const struct
    {
        const char* cell;
        DecimalMark mark;
        std::optional<PlateWell> expected;
    } cases[] = {
        {"0.123", DecimalMark::Point, PlateWell{PlateWell::State::Value, 0.123}},
        {" -0.005 ", DecimalMark::Point, PlateWell{PlateWell::State::Value, -0.005}},
        {"0,123", DecimalMark::Comma, PlateWell{PlateWell::State::Value, 0.123}},
        {"0.123", DecimalMark::Comma, PlateWell{PlateWell::State::Value, 0.123}},
        {"0,123", DecimalMark::Point, std::nullopt},
        {"1,234,5", DecimalMark::Comma, std::nullopt},
        {"over", DecimalMark::Point, PlateWell{PlateWell::State::Overflow, 0}},
        {"> 3,5", DecimalMark::Comma, PlateWell{PlateWell::State::Overflow, 0}},
        {"***", DecimalMark::Point, PlateWell{PlateWell::State::Overflow, 0}},
        {"**", DecimalMark::Point, std::nullopt},
        {">high", DecimalMark::Point, std::nullopt},
        {"S1", DecimalMark::Point, std::nullopt},
        {"inf", DecimalMark::Point, PlateWell{PlateWell::State::Failed, 0}},
        {"1e999", DecimalMark::Point, std::nullopt},
        {"Missed", DecimalMark::Point, PlateWell{PlateWell::State::Failed, 0}},
        {"Range?", DecimalMark::Comma, PlateWell{PlateWell::State::Overflow, 0}},
    };
    // A comma mark still accepts "0.123" while a point mark refuses "0,123"; "over", "> 3,5",
    // "***" and "Range?" mean saturation but "**" and ">high" do not; "inf" and "Missed" are
    // failed wells, while "1e999", beyond the largest double, is no value; surrounding blanks are
    // trimmed.
    for (const auto& c : cases)
        EXPECT_EQ(ReadCellValue(QString::fromUtf8(c.cell), c.mark), c.expected) << c.cell;
}

} // namespace
