// Export files of the readers' families, written as their manuals show them: every block named by plate, read and
// wavelength, only absorbances taken.
#include "PlateFixtures.h"

#include "base/NumberFormat.h"
#include "plateimport/PlateFile.h"
#include "plateimport/PlateImportMessages.h"

#include <gtest/gtest.h>

namespace {

struct FamilyCase
{
    // name titles the test and its printout; lines are the file's lines before joining; offset is
    // what the absorbance block adds to FixtureOd; refusalSays is text the refused block's
    // BlockRefusal must contain.
    const char* name;
    QStringList lines;
    QStringList labels;  // every block as the list shows it
    int absorbanceBlock; // holds the fixture ODs raised by offset
    double offset;
    int refusedBlock; // a block that holds no absorbances, or -1
    QString refusalSays;
};

// gtest finds this PrintTo by argument-dependent lookup and prints just the case's name, instead
// of the struct's bytes, when a case fails.
void PrintTo(const FamilyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReaderFamilies : public ::testing::TestWithParam<FamilyCase>
{
};

TEST_P(ReaderFamilies, BlocksNamedAndOnlyAbsorbancesTaken)
{
    const FamilyCase& c = GetParam();
    // The lines are joined with CRLF and handed over as UTF-8.
    const PlateFileContents contents = ReadPlateData(c.lines.join(QStringLiteral("\r\n")).toUtf8());
    ASSERT_TRUE(contents.ok()) << qPrintable(PlateProblemMessage(contents, QStringLiteral("f")));
    QStringList labels;
    for (int i = 0; i < contents.plates.size(); ++i)
        labels << BlockLabel(contents.plates[i], i);
    EXPECT_EQ(labels, c.labels);
    ASSERT_LT(c.absorbanceBlock, contents.plates.size());
    const PlateReading& plate = contents.plates[c.absorbanceBlock];
    // An empty BlockRefusal means the block may be used.
    EXPECT_TRUE(BlockRefusal(plate).isEmpty()) << qPrintable(BlockRefusal(plate));
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 12; ++col) {
            // Only wells holding a Value are compared, so masked or saturated wells in a family's
            // file do not fail the check.
            if (plate.At(row, col).state == PlateWell::State::Value) {
                EXPECT_NEAR(plate.At(row, col).od, FixtureOd(row, col) + c.offset, 1e-9) << row << "," << col;
            }
        }
    }
    // refusedBlock -1 skips the refusal check for families whose every block holds absorbances.
    if (c.refusedBlock >= 0) {
        const QString refusal = BlockRefusal(contents.plates[c.refusedBlock]);
        EXPECT_TRUE(refusal.contains(c.refusalSays)) << qPrintable(refusal);
    }
}

// SoftMax grids side by side split into one block per wavelength; Gen5 adds blank-corrected and
// computed groups, the computed one refused; BMG's blank-corrected matrix lies 0.04 below the raw
// one; Tecan's fluorescence matrix is refused and named by its excitation and emission
// wavelengths; a Revvity list's plate and repeat columns become blocks of their own, refused.
INSTANTIATE_TEST_SUITE_P(
    Files, ReaderFamilies,
    ::testing::Values(
        // Three wavelengths side by side: each grid is its own block, not an 8 × 36 table.
        FamilyCase{
            "SoftMaxSideBySide",
            FixtureConcat({{QStringLiteral("##BLOCKS= 1")}, FixtureSoftMaxPlate("Plate02", "450 570 630", "25.1")}),
            {QStringLiteral("1: Plate02 · 450 nm · raw"), QStringLiteral("2: Plate02 · 570 nm · raw"),
             QStringLiteral("3: Plate02 · 630 nm · raw")},
            1,
            0.1,
            -1,
            QString()},
        // A reader that recorded no temperature writes NaN before row A.
        FamilyCase{"SoftMaxNoTemperature",
                   FixtureConcat({{QStringLiteral("##BLOCKS= 2")},
                                  FixtureSoftMaxPlate("Plate1", "450", "NaN"),
                                  FixtureSoftMaxPlate("Plate2", "450", "24.9")}),
                   {QStringLiteral("1: Plate1 · 450 nm · raw"), QStringLiteral("2: Plate2 · 450 nm · raw")},
                   0,
                   0,
                   -1,
                   QString()},
        FamilyCase{"Gen5RowGroups",
                   FixtureGen5Groups(),
                   {QStringLiteral("1: Plate 2 · 450 nm"), QStringLiteral("2: Plate 2 · 450 nm · blank-corrected"),
                    QStringLiteral("3: Plate 2 · 450 nm · computed")},
                   1,
                   -0.05,
                   2,
                   QStringLiteral("holds computed values")},
        FamilyCase{
            "BmgChromatics",
            FixtureConcat({{QStringLiteral("Testname: ELISA"), QStringLiteral("ID1: Plate02"),
                            QStringLiteral("Absorbance values are displayed as OD"), QStringLiteral("Chromatic: 1"),
                            QStringLiteral("Raw Data (450)")},
                           FixtureTabMatrix(0, QString()),
                           {QString(), QStringLiteral("Blank corrected based on Raw Data (450)")},
                           FixtureTabMatrix(-0.04, QString())}),
            {QStringLiteral("1: Plate02 · 450 nm · raw"), QStringLiteral("2: Plate02 · 450 nm · blank-corrected")},
            0,
            0,
            -1,
            QString()},
        FamilyCase{"TecanFluorescenceBesideAbsorbance",
                   FixtureConcat({{QStringLiteral("Mode\tAbsorbance"),
                                   QStringLiteral("Measurement Wavelength\t450\tnm"), QStringLiteral("Label: Label1")},
                                  FixtureTabMatrix(0),
                                  {QString(), QStringLiteral("Mode\tFluorescence Top Reading"),
                                   QStringLiteral("Excitation Wavelength\t485\tnm"),
                                   QStringLiteral("Emission Wavelength\t530\tnm"), QStringLiteral("Label: Label2")},
                                  FixtureTabMatrix(10000)}),
                   {QStringLiteral("1: 450 nm"), QStringLiteral("2: 485/530 · fluorescence")},
                   0,
                   0,
                   1,
                   QStringLiteral("holds fluorescence counts (485/530), not absorbances")},
        // A well list whose plate and repeat columns are numbers too: listed, never taken as ODs.
        FamilyCase{"RevvityWellList",
                   [] {
                       // The header names six columns; the wavelength 450 appears only inside the
                       // absorbance column's heading.
                       QStringList lines{
                           QStringLiteral("Plate\tRepeat\tWell\tType\tTime\tAbsorbance @ 450 (1.0s) (A)")};
                       // Rows run A01..A12, then B01 onward, with two-digit column numbers; plate
                       // 533 and repeat 1 never change, the time runs from 00:00:10.5 to
                       // 00:00:21.5 across a row, and each OD has three decimals.
                       for (int row = 0; row < 8; ++row)
                           for (int col = 0; col < 12; ++col)
                               lines << QStringLiteral("533\t1\t%1%2\tM\t00:00:%3.5\t%4")
                                            .arg(QChar(u'A' + row))
                                            .arg(col + 1, 2, 10, QChar(u'0'))
                                            .arg(10 + col, 2, 10, QChar(u'0'))
                                            .arg(FormatFixed(FixtureOd(row, col), 3));
                       return lines;
                   }(),
                   {QStringLiteral("1: numbering · Plate"), QStringLiteral("2: numbering · Repeat"),
                    QStringLiteral("3: 450 nm")},
                   2,
                   0,
                   0,
                   QStringLiteral("holds plate, repeat or cycle numbers")}),
    [](const ::testing::TestParamInfo<FamilyCase>& info) { return std::string(info.param.name); });

// A masked well is named and kept from the calculation, never dropped with its plate.
TEST(ReaderFamilyCells, MaskedWellHasNoReading)
{
    // Joined with LF, the Gen5 groups read as plates whose first block holds A3 as a Failed well.
    const PlateFileContents contents = ReadPlateData(FixtureGen5Groups().join(u'\n').toUtf8());
    ASSERT_TRUE(contents.ok());
    EXPECT_EQ(contents.plates.front().WellsIn(PlateWell::State::Failed), QStringList{QStringLiteral("A3")});
}

// Values no absorbance reader reports stop the import, naming the wells; a difference with them has no value there.
TEST(ReaderFamilyCells, ValuesBeyondAnAbsorbanceAreRefused)
{
    // Row A's first value becomes 10547.8 and row H's last -0.9; the list's first entry precedes
    // row A, so indexes 1 and 8 are rows A and H.
    QStringList lines = FixtureTabMatrix(0);
    lines[1].replace(QStringLiteral("0.101"), QStringLiteral("10547.8"));
    lines[8].replace(QStringLiteral("0.812"), QStringLiteral("-0.9"));
    // A blank line and a second, untouched matrix follow, giving two blocks.
    lines << QString() << FixtureTabMatrix(0);
    const PlateFileContents contents = ReadPlateData(lines.join(u'\n').toUtf8());
    ASSERT_EQ(contents.plates.size(), 2);
    // The refusal ends by naming the two wells, A1 then H12.
    EXPECT_TRUE(BlockRefusal(contents.plates[0]).endsWith(QStringLiteral("A1, H12")))
        << qPrintable(BlockRefusal(contents.plates[0]));
    EXPECT_TRUE(BlockRefusal(contents.plates[1]).isEmpty());
    // Subtracting in either order, the refused wells have no value in the difference and come out
    // as Overflow.
    for (const BlockChoice& choice : {BlockChoice{0, 1}, BlockChoice{1, 0}}) {
        const PlateReading difference = *ChooseBlock(contents.plates, choice);
        EXPECT_EQ(difference.WellsIn(PlateWell::State::Overflow), (QStringList{"A1", "H12"}));
    }
}

struct NameCase
{
    const char* text;
    std::optional<BlockChoice> choice;
};

// --block by number or by words of one name; a text that fits several blocks or none chooses nothing.
TEST(ReaderFamilyNames, BlocksChosenByName)
{
    // Two plates with two wavelengths each give four blocks: Plate01 at 450 and 630 nm, then
    // Plate12 at 450 and 630 nm.
    const PlateFileContents contents = ReadPlateData(FixtureConcat({FixtureSoftMaxPlate("Plate01", "450 630", "25.0"),
                                                                    FixtureSoftMaxPlate("Plate12", "450 630", "25.0")})
                                                         .join(u'\n')
                                                         .toUtf8());
    ASSERT_EQ(contents.plates.size(), 4);
    // A number picks by position, words pick by plate and wavelength regardless of case, two names
    // around " - " form a difference, and a full label with its separators matches too; "Plate1
    // 450" and "Plate02" choose nothing.
    const NameCase cases[] = {
        {"2", BlockChoice{1, -1}},
        {"Plate12 450", BlockChoice{2, -1}},
        {"plate01 630", BlockChoice{1, -1}},
        {"Plate01 450 - Plate01 630", BlockChoice{0, 1}},
        {"Plate01 · 450 nm · raw", BlockChoice{0, -1}},
        {"Plate1 450", std::nullopt},
        {"Plate02", std::nullopt},
    };
    for (const NameCase& c : cases) {
        // candidates is an output of FindBlockChoice; a fresh vector is passed for each case and
        // left unchecked.
        QVector<int> candidates;
        EXPECT_EQ(FindBlockChoice(contents.plates, QString::fromUtf8(c.text), candidates), c.choice) << c.text;
    }
}

// Text that is neither UTF-8, UTF-16 nor plausible Chinese is read as Windows-1252.
TEST(ReaderFamilyText, LatinTextIsNotReadAsChinese)
{
    // The degree and micro signs become single bytes under toLatin1, bytes that are not valid
    // UTF-8 on their own.
    QStringList lines{QStringLiteral("T[°C]: 29.4\tVolume 100 µl"), QStringLiteral("Raw 450")};
    lines << FixtureTabMatrix(0);
    const PlateFileContents contents = ReadPlateData(lines.join(u'\n').toLatin1());
    ASSERT_TRUE(contents.ok());
    EXPECT_EQ(contents.encoding, TextEncoding::Latin1);
    // "Raw 450" names no plate, so the label holds only the wavelength and the kind.
    EXPECT_EQ(BlockLabel(contents.plates.front(), 0), QStringLiteral("1: 450 nm · raw"));
}

} // namespace
