// Reading plates from .xlsx workbooks.
#include "PlateFixtures.h"
#include "XlsxBuilder.h"

#include "base/NumberFormat.h"
#include "plateimport/PlateFile.h"
#include "plateimport/PlateImportMessages.h"
#include "plateimport/XlsxWorkbook.h"

#include <gtest/gtest.h>

namespace {

// A sheet as a reader's software fills it: a title, a column header, rows labelled A..H; numbers as numeric cells.
QVector<QStringList> MatrixSheet(const QString& title, double offset)
{
    // Row 1 holds the title, row 2 stays empty and row 3 numbers the columns 1..12 after an empty
    // corner cell, so the labelled plate rows start on row 4.
    QVector<QStringList> rows{{title},
                              {},
                              {QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                               QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                               QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                               QStringLiteral("12")}};
    for (int row = 0; row < 8; ++row) {
        // u'A' + row yields the row letters A..H; each row then gets its 12 values raised by
        // offset.
        QStringList cells{QString(QChar(u'A' + row))};
        for (int col = 0; col < 12; ++col)
            cells << PlainNumberText(FixtureOd(row, col) + offset);
        rows << cells;
    }
    return rows;
}

TEST(PlateWorkbookImport, FirstSheetByDefaultAndAnotherByName)
{
    XlsxBuilder book;
    // The second sheet's values are the fixture's plus 1, so reading the wrong sheet shows at once
    // in the ODs.
    book.AddSheet(QStringLiteral("Results 450"), MatrixSheet(QStringLiteral("Absorbance 450 nm"), 0));
    book.AddSheet(QStringLiteral("参考 630"), MatrixSheet(QStringLiteral("Absorbance 630 nm"), 1), true);
    const QByteArray bytes = book.Build();
    ASSERT_FALSE(bytes.isEmpty());

    // Without a sheet name the first sheet is read; sheets lists every sheet in workbook order and
    // sheet names the one taken.
    const PlateFileContents first = ReadPlateData(bytes);
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(first.isWorkbook);
    EXPECT_EQ(first.sheets, (QStringList{QStringLiteral("Results 450"), QStringLiteral("参考 630")}));
    EXPECT_EQ(first.sheet, QStringLiteral("Results 450"));
    ASSERT_EQ(first.plates.size(), 1);
    // The title keeps only the wavelength from "Absorbance 450 nm" in the sheet.
    EXPECT_EQ(first.plates[0].title, QStringLiteral("450 nm"));
    EXPECT_NEAR(first.plates[0].At(0, 0).od, 0.101, 1e-9);
    EXPECT_NEAR(first.plates[0].At(7, 11).od, 0.812, 1e-9);

    // The second sheet is named through the workbook's relations, and its texts are inline strings.
    const PlateFileContents second = ReadPlateData(bytes, QStringLiteral("参考 630"));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.plates[0].title, QStringLiteral("630 nm"));
    // C5 of the second sheet carries FixtureOd(2, 4) + 1 from the offset given to MatrixSheet.
    EXPECT_NEAR(second.plates[0].At(2, 4).od, FixtureOd(2, 4) + 1, 1e-9);

    const PlateFileContents missing = ReadPlateData(bytes, QStringLiteral("Sheet9"));
    // An unknown name gives NoSuchSheet, and the message quotes the name asked for and lists the
    // sheets that exist; it is built a second time only to print a failure.
    EXPECT_EQ(missing.problem, PlateFileProblem::NoSuchSheet);
    EXPECT_TRUE(PlateProblemMessage(missing, QStringLiteral("book.xlsx"))
                    .contains(QStringLiteral("has no sheet \"Sheet9\". Its sheets: \"Results 450\", \"参考 630\"")))
        << qPrintable(PlateProblemMessage(missing, QStringLiteral("book.xlsx")));
}

TEST(PlateWorkbookImport, WellListWithTextNumbersAndSaturation)
{
    QVector<QStringList> rows{{QStringLiteral("Well"), QStringLiteral("OD")}};
    // The outer loop runs over columns, so the list goes down each column; every value is text,
    // "0,25" with a decimal comma, except ">3.500" at row 3, column 6, which is D7.
    for (int col = 0; col < 12; ++col)
        for (int row = 0; row < 8; ++row)
            rows << QStringList{QChar(u'A' + row) + QString::number(col + 1),
                                row == 3 && col == 6 ? QStringLiteral(">3.500") : QStringLiteral("0,25")};
    XlsxBuilder book;
    book.AddSheet(QStringLiteral("Sheet1"), rows);

    const PlateFileContents contents = ReadPlateData(book.Build());

    ASSERT_TRUE(contents.ok());
    // The decimal mark is detected from a workbook's text cells just as from a text file.
    EXPECT_EQ(contents.decimalMark, DecimalMark::Comma);
    EXPECT_EQ(contents.plates[0].WellsIn(PlateWell::State::Overflow), QStringList{QStringLiteral("D7")});
    EXPECT_NEAR(contents.plates[0].At(0, 0).od, 0.25, 1e-9);
}

TEST(PlateWorkbookImport, WorkbookWithoutPlateSaysWhatItHolds)
{
    XlsxBuilder book;
    // A label and two numbers on each of two rows: two lines, a run of two value rows, and no
    // plate.
    book.AddSheet(QStringLiteral("Notes"),
                  {{QStringLiteral("Calibration"), QStringLiteral("0.1"), QStringLiteral("0.2")},
                   {QStringLiteral("Check"), QStringLiteral("0.3"), QStringLiteral("0.4")}});

    const PlateFileContents contents = ReadPlateData(book.Build());

    EXPECT_EQ(contents.problem, PlateFileProblem::NoPlate);
    EXPECT_EQ(contents.search.summary.lines, 2);
    EXPECT_EQ(contents.search.summary.longestValueRun, 2);
}

TEST(PlateWorkbookImport, ZipThatIsNoWorkbook)
{
    // A zip holding no workbook part, and one whose sheet XML stops mid-tag, both come back as
    // BadWorkbook.
    const QByteArray zip = BuildZip({{QStringLiteral("readme.txt"), QByteArray("hello")}});
    EXPECT_EQ(ReadPlateData(zip).problem, PlateFileProblem::BadWorkbook);

    const QByteArray brokenSheet = BuildZip(
        {{QStringLiteral("xl/workbook.xml"), QByteArray("<workbook><sheets><sheet name=\"S\"/></sheets></workbook>")},
         {QStringLiteral("xl/worksheets/sheet1.xml"), QByteArray("<worksheet><")}});
    EXPECT_EQ(ReadPlateData(brokenSheet).problem, PlateFileProblem::BadWorkbook);
}

// A part that inflates beyond what any reader writes (a zip bomb) is too large; XML nested without end is no
// workbook; neither is inflated or parsed to the end.
TEST(PlateWorkbookImport, HugeOrEndlesslyNestedPartsAreRefused)
{
    const QByteArray workbook("<workbook><sheets><sheet name=\"S\"/></sheets></workbook>");
    // Builds a minimal workbook zip around the given sheet, adding a shared-strings part only when
    // one is passed.
    const auto book = [&workbook](const QByteArray& sheet, const QByteArray& shared) {
        QVector<QPair<QString, QByteArray>> entries{{QStringLiteral("xl/workbook.xml"), workbook},
                                                    {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}};
        if (!shared.isEmpty())
            entries.append({QStringLiteral("xl/sharedStrings.xml"), shared});
        return BuildZip(entries);
    };
    // One byte over kMaxPartSize, all blanks, stays under 1 MiB once zipped, so the refusal has to
    // come from the inflated size, not the size stored in the file.
    const QByteArray bomb = book(QByteArray(XlsxWorkbook::kMaxPartSize + 1, ' '), QByteArray());
    ASSERT_LT(bomb.size(), 1024 * 1024);
    const PlateFileContents inflated = ReadPlateData(bomb);
    EXPECT_EQ(inflated.problem, PlateFileProblem::WorkbookTooLarge);
    EXPECT_TRUE(PlateProblemMessage(inflated, QStringLiteral("bomb.xlsx")).contains(QStringLiteral("is too large")));

    // A single 5 MiB shared string is refused as too large even though the sheet itself is empty.
    const QByteArray strings = "<sst><si><t>" + QByteArray(5 * 1024 * 1024, 'x') + "</t></si></sst>";
    EXPECT_EQ(ReadPlateData(book("<worksheet/>", strings)).problem, PlateFileProblem::WorkbookTooLarge);

    // A million opening tags with no closing tag make about 3 MB of XML, read as BadWorkbook
    // rather than WorkbookTooLarge.
    const QByteArray nested = "<worksheet><sheetData>" + QByteArray("<a>").repeated(1000000);
    EXPECT_EQ(ReadPlateData(book(nested, QByteArray())).problem, PlateFileProblem::BadWorkbook);
}

} // namespace
