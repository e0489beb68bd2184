// The import preview: what it shows for each choice and when it refuses to write.
#include "PlateFixtures.h"
#include "XlsxBuilder.h"

#include "lang/Language.h"
#include "plateimport/PlatePreviewDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

QString Cell(const PlatePreviewDialog& dialog, int row, int col)
{
    // Row and column follow the plate, so (1, 0) is well B1 and (7, 11) is H12.
    return dialog.Table()->item(row, col)->text();
}

PlateFileContents TwoBlocks()
{
    // Semicolon cells with decimal commas, as the comma OD strings below rely on.
    const FixtureFormat format{FixtureLayout::LabelledMatrix, CellDelimiter::Semicolon, DecimalMark::Comma};
    QStringList lines = FixtureMatrixLines(format, QStringLiteral("Wavelength 450"), 0);
    // The test expects B1 to show OVER once this value is read, so the well must become saturated.
    lines[3].replace(QStringLiteral("0,201"), QStringLiteral(">3,000"));
    // A blank line separates the second block, which is labelled 630 and has every OD raised by
    // 0.05.
    lines << QString() << FixtureMatrixLines(format, QStringLiteral("Wavelength 630"), 0.05);
    return ReadPlateData(lines.join(u'\n').toUtf8());
}

TEST(PlatePreviewDialog, BlocksAndTheirDifference)
{
    const PlateFileContents contents = TwoBlocks();
    ASSERT_TRUE(contents.ok());
    // No sheet reader is passed, because the text file has no sheets.
    PlatePreviewDialog dialog(QStringLiteral("dual.csv"), contents, nullptr);

    EXPECT_EQ(dialog.BlockList()->count(), 2);
    EXPECT_EQ(dialog.BlockList()->itemText(1), QStringLiteral("2: 630 nm"));
    // Index 1 is the 450 block and index 2 the 630 block, as the difference checks below show.
    EXPECT_EQ(dialog.ReferenceList()->count(), 3);
    EXPECT_FALSE(dialog.ReferenceList()->isHidden());
    EXPECT_TRUE(dialog.SheetList()->isHidden());
    // The table shows four decimals, so 0.101 becomes "0.1010".
    EXPECT_EQ(Cell(dialog, 0, 0), QStringLiteral("0.1010"));
    EXPECT_EQ(Cell(dialog, 1, 0), QStringLiteral("OVER"));
    EXPECT_EQ(dialog.Table()->item(1, 0)->foreground().color(), QColor(192, 0, 0));
    EXPECT_TRUE(dialog.Summary()->text().contains(QStringLiteral("95 wells with a value, 1 saturated")))
        << dialog.Summary()->text().toStdString();

    dialog.BlockList()->setCurrentIndex(1);
    dialog.ReferenceList()->setCurrentIndex(1);
    // Both blocks share the fixture ODs, so 630 minus 450 is 0.05 in every well, H12 included.
    EXPECT_EQ(Cell(dialog, 7, 11), QStringLiteral("0.0500"));
    // The saturated well keeps its OVER mark in the difference instead of getting a number.
    EXPECT_EQ(Cell(dialog, 1, 0), QStringLiteral("OVER"));
    ASSERT_TRUE(dialog.Chosen());
    EXPECT_NEAR(dialog.Chosen()->At(2, 2).od, 0.05, 1e-9);
    EXPECT_TRUE(dialog.WriteButton()->isEnabled());

    // A block minus itself is no plate.
    dialog.ReferenceList()->setCurrentIndex(2);
    EXPECT_FALSE(dialog.Chosen());
    EXPECT_FALSE(dialog.WriteButton()->isEnabled());
    EXPECT_TRUE(Cell(dialog, 0, 0).isEmpty());
}

// Wells without a reading show their mark; tables of the file that were not read are named under the plate.
TEST(PlatePreviewDialog, FailedWellsAndUnreadTables)
{
    const FixtureFormat format{FixtureLayout::LabelledMatrix, CellDelimiter::Tab, DecimalMark::Point};
    QStringList lines = FixtureMatrixLines(format, QStringLiteral("450 nm"), 0);
    // The test expects well C5 to show ERROR, so this cell must be the one the reader marks as
    // failed.
    lines[4].replace(QStringLiteral("0.305"), QStringLiteral("Missed"));
    lines << QString() << QStringLiteral("<>\t1\t2\t3\t4\t5\t6");
    for (const char* row : {"A", "B", "C", "D"})
        lines << QString::fromLatin1(row) + QStringLiteral("\t0.5").repeated(6);
    const PlateFileContents contents = ReadPlateData(lines.join(u'\n').toUtf8());
    ASSERT_TRUE(contents.ok());
    PlatePreviewDialog dialog(QStringLiteral("run.txt"), contents, nullptr);

    EXPECT_EQ(Cell(dialog, 2, 4), QStringLiteral("ERROR"));
    EXPECT_EQ(dialog.Table()->item(2, 4)->foreground().color(), QColor(192, 0, 0));
    const QString summary = dialog.Summary()->text();
    EXPECT_TRUE(summary.contains(QStringLiteral("95 wells with a value, 0 saturated (OVER), 1 without a reading")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("from line 12: a matrix of a 24-well plate (4 × 6)")))
        << summary.toStdString();
    // The unread table and the failed well do not block writing.
    EXPECT_TRUE(dialog.WriteButton()->isEnabled());
}

TEST(PlatePreviewDialog, WellsTheFileLacksStayEmpty)
{
    const QString list = FixturePlateText({FixtureLayout::WellList, CellDelimiter::Tab, DecimalMark::Point});
    // The text is cut at the first "A12". The test expects the 8 wells of column 12 to be lacking,
    // while H11 is still read.
    const PlateFileContents contents = ReadPlateData(list.left(list.indexOf(QStringLiteral("A12"))).toUtf8());
    ASSERT_TRUE(contents.ok());
    PlatePreviewDialog dialog(QStringLiteral("list.txt"), contents, nullptr);

    // With a single block there is no reference to choose.
    EXPECT_TRUE(dialog.ReferenceList()->isHidden());
    EXPECT_TRUE(Cell(dialog, 0, 11).isEmpty());
    EXPECT_EQ(Cell(dialog, 7, 10), QStringLiteral("0.8110"));
    EXPECT_TRUE(dialog.Summary()->text().contains(QStringLiteral("8 not in the file")))
        << dialog.Summary()->text().toStdString();
}

TEST(PlatePreviewDialog, AnotherSheetIsReadWhenChosen)
{
    QVector<QStringList> plate;
    // Eight lettered rows of "0.5" with no column header, on the first sheet.
    for (int row = 0; row < 8; ++row) {
        QStringList cells{QString(QChar(u'A' + row))};
        for (int col = 0; col < 12; ++col)
            cells << QStringLiteral("0.5");
        plate << cells;
    }
    XlsxBuilder book;
    book.AddSheet(QStringLiteral("Plate"), plate);
    book.AddSheet(QStringLiteral("Notes"), {{QStringLiteral("Lamp hours"), QStringLiteral("1200")}});
    const QByteArray bytes = book.Build();
    QStringList sheetsRead;
    // Records each sheet the dialog asks for, so the test can check that only the chosen sheet is
    // read again.
    const auto readSheet = [&](const QString& sheet) {
        sheetsRead << sheet;
        return ReadPlateData(bytes, sheet);
    };
    // The first contents come from reading the workbook without a sheet name.
    PlatePreviewDialog dialog(QStringLiteral("book.xlsx"), ReadPlateData(bytes), readSheet);
    EXPECT_FALSE(dialog.SheetList()->isHidden());
    EXPECT_TRUE(dialog.WriteButton()->isEnabled());

    dialog.SheetList()->setCurrentIndex(1);
    // In Qt, setCurrentIndex does not emit activated; that signal only comes from the user, so the
    // test emits it itself.
    Q_EMIT dialog.SheetList()->activated(1);
    EXPECT_EQ(sheetsRead, QStringList{QStringLiteral("Notes")});
    // The notes sheet holds no plate, so writing is turned off.
    EXPECT_FALSE(dialog.WriteButton()->isEnabled());
    EXPECT_TRUE(dialog.Summary()->text().contains(QStringLiteral("holds no 8 × 12 plate")))
        << dialog.Summary()->text().toStdString();
    // Both sheets stay listed after a sheet without a plate, so the user can go back.
    EXPECT_EQ(dialog.SheetList()->count(), 2);

    dialog.SheetList()->setCurrentIndex(0);
    Q_EMIT dialog.SheetList()->activated(0);
    EXPECT_TRUE(dialog.WriteButton()->isEnabled());
    // Going back reads the plate sheet again, and every well shows 0.5 with four decimals.
    EXPECT_EQ(Cell(dialog, 4, 4), QStringLiteral("0.5000"));
}

} // namespace
