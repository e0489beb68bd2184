// The export file name and the CSV of the result rows.
#include "ReportFixtures.h"

#include "lang/Language.h"
#include "report/CsvCells.h"
#include "report/ReportBatch.h"
#include "report/ReportCsv.h"
#include "report/ReportExport.h"
#include "report/ResultReport.h"
#include "support/ScriptedServices.h"

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct NameCase
{
    const char* title;
    const char* name;
};

class ExportFileNameTest : public ::testing::TestWithParam<NameCase>
{
};

// Every case uses the same test date, so only the part after the dash differs between the cases.
TEST_P(ExportFileNameTest, DateDashTitleWithUnsafeCharactersReplaced)
{
    EXPECT_EQ(ExportFileName(QDate(2026, 12, 5), QString::fromUtf8(GetParam().title)),
              QString::fromUtf8(GetParam().name));
}

// Each character that cannot stand in a file name becomes one underscore in place: slash,
// backslash, colon, asterisk, question mark, quote, angle brackets, bar, and the tab, newline and
// delete controls. In "../up" only the slash is replaced, so the dots stay but the result holds no
// folder separator.
INSTANTIATE_TEST_SUITE_P(
    Titles, ExportFileNameTest,
    ::testing::Values(NameCase{"Swine Fever Antibody Test Data Analysis Report",
                               "20261205-Swine Fever Antibody Test Data Analysis Report"},
                      NameCase{"猪瘟病毒抗体检测数据分析报告", "20261205-猪瘟病毒抗体检测数据分析报告"},
                      NameCase{"a/b\\c:d*e?f\"g<h>i|j", "20261205-a_b_c_d_e_f_g_h_i_j"},
                      NameCase{"tab\there\nnew\x7f", "20261205-tab_here_new_"}, NameCase{"../up", "20261205-.._up"}));

// Goes through FillResultReport instead of passing a title directly, so the name depends on the
// record's test date and on ReportTitle dropping the ELISA kit words and adding the English report
// words.
TEST(ExportFileNameTest, EnglishTitleOfAnElisaKit)
{
    const LanguageScope language(true);
    // The title rule and the name together, as the export proposes it.
    ScriptedServices services;
    ExperimentRecord record(services);
    FillKitFields(record);
    record.SetText(ExperimentRecord::KitName, QStringLiteral("Swine Fever Antibody ELISA Kit"));
    ResultReport report;
    // An empty CalculationResult is enough here, since only the report's title and test date are
    // read afterwards.
    FillResultReport(report, record, CalculationResult());
    EXPECT_EQ(ExportFileName(report.testDate, report.title), "20261205-Swine Fever Antibody Test Data Analysis Report");
}

TEST(ExportFileNameTest, LongTitleLeavesRoomForTheExtension)
{
    // The title is cut by bytes, not by characters: one more character would make 252 bytes, and
    // 256 with the extension.
    const QString name = ExportFileName(QDate(2026, 12, 5), QString(2000, u'羊'));
    // "20261205-" and 80 characters of three bytes: 249 bytes, and ".pdf" still fits into 255.
    EXPECT_EQ(name, "20261205-" + QString(80, u'羊'));
}

// Shared fixture for the CSV tests: four rows from MakeRows (controls B, N and P, then sample S1)
// and a record with the fixed kit texts and an order ID.
class CsvTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillKitFields(record);
        // The order ID is the first column of every data line, so the expected lines below start
        // with it.
        record.SetOrderId(QStringLiteral("20261205093000123"));
    }

    // The lines without the byte-order mark, split at CRLF; the last (empty) piece dropped.
    QStringList Lines() const
    {
        const QByteArray csv = ResultRowsCsv(record, rows);
        // A missing mark fails the test, but the lines are still returned, with the first three
        // bytes cut off.
        EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
        QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
        // The last piece is empty only when the final line also ends in CRLF, so this also checks
        // the terminator.
        EXPECT_EQ(lines.takeLast(), QString());
        return lines;
    }

    ScriptedServices services;
    ExperimentRecord record{services};
    // Tests change these rows or the record before calling Lines, which builds the CSV afresh on
    // each call.
    CalculationResult rows = MakeRows(4);
};

TEST_F(CsvTest, HeaderInTheLanguageAndOneLinePerRow)
{
    {
        // The inner block ends the English scope before the Chinese scope starts, so the header is
        // checked in both languages in turn.
        const LanguageScope language(true);
        const QStringList lines = Lines();
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(lines[0], "Order ID,Product No.,Kit Name,Kit Lot,Test Date,No.,Well Position,Avg OD,"
                            "Calculated Value,Result,Remarks");
        EXPECT_EQ(lines[4],
                  QStringLiteral("20261205093000123,DH-0421,猪瘟病毒抗体快速检测试剂盒,L2026-11,2026-12-05,S1,"
                                 "\"A4,B4\",0.1003,0.23,+,remark 3"));
    }
    const LanguageScope language(false);
    EXPECT_EQ(Lines()[0], QStringLiteral("实验单号,产品货号,试剂盒名称,试剂盒批号,检测日期,编号,孔位置,平均OD,计算值,"
                                         "判断结果,备注"));
}

TEST_F(CsvTest, TitersStandAfterTheCalculatedValue)
{
    const LanguageScope language(true);
    // With withTiters set, every line gets a Titer column between Calculated Value and Result.
    rows.withTiters = true;
    rows.rows[3].titer = 1597.0793;
    EXPECT_TRUE(Lines()[0].contains(QStringLiteral("Calculated Value,Titer,Result")));
    // 1597.0793 is written as 1597, with no decimals.
    EXPECT_TRUE(Lines()[4].endsWith(QStringLiteral(",0.23,1597,+,remark 3")));
    EXPECT_TRUE(Lines()[1].contains(QStringLiteral(",,,")));
    rows.rows[3].titer = std::nullopt;
    // A sample row without a titer gets a dash in the Titer column.
    EXPECT_TRUE(Lines()[4].endsWith(QStringLiteral(",0.23,-,+,remark 3")));
}

// One cell value, the field it is set in, and the exact text expected for it in the CSV line.
struct CellCase
{
    const char* what;
    ExperimentRecord::Field field; // FieldCount: the row's remark
    const char* value;
    const char* written;
};

class CsvCellTest : public CsvTest, public ::testing::WithParamInterface<CellCase>
{
};

// Record fields sit between other columns, so they are matched with a comma on each side; the
// remark is the last column, so it is matched at the end of the line.
TEST_P(CsvCellTest, QuotesAndDefusesFormulas)
{
    const CellCase c = GetParam();
    if (c.field == ExperimentRecord::FieldCount)
        rows.rows[3].remark = QString::fromUtf8(c.value);
    else
        record.SetText(c.field, QString::fromUtf8(c.value));
    const QString line = Lines()[4];
    const QString written = QString::fromUtf8(c.written);
    if (c.field == ExperimentRecord::FieldCount)
        EXPECT_TRUE(line.endsWith(QLatin1Char(',') + written)) << line.toStdString();
    else
        EXPECT_TRUE(line.contains(QLatin1Char(',') + written + QLatin1Char(','))) << line.toStdString();
}

// A leading =, +, -, @, tab or carriage return gets an apostrophe in front. A cell holding a
// comma, quote, carriage return or line feed is wrapped in quotes, with inner quotes doubled. When
// both apply, the apostrophe stands inside the quotes. A sign after the first character changes
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cells, CsvCellTest,
    ::testing::Values(CellCase{"formula", ExperimentRecord::KitName, "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
                      CellCase{"plus", ExperimentRecord::KitLotNo, "+1+2", "'+1+2"},
                      CellCase{"minus", ExperimentRecord::ProductCode, "-5", "'-5"},
                      CellCase{"at", ExperimentRecord::FieldCount, "@SUM(A1)", "'@SUM(A1)"},
                      CellCase{"tab", ExperimentRecord::FieldCount, "\tcmd", "'\tcmd"},
                      CellCase{"carriage return", ExperimentRecord::FieldCount, "\rcmd", "\"'\rcmd\""},
                      CellCase{"comma", ExperimentRecord::FieldCount, "a,b", "\"a,b\""},
                      CellCase{"quote", ExperimentRecord::FieldCount, "say \"hi\"", "\"say \"\"hi\"\"\""},
                      CellCase{"line feed", ExperimentRecord::FieldCount, "two\nlines", "\"two\nlines\""},
                      CellCase{"inner sign", ExperimentRecord::FieldCount, "a=b", "a=b"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so the spaces in the case
        // descriptions become underscores.
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(CsvTest, NumbersAndJudgmentSignsStayAsTheyAre)
{
    // Row index 3 is rebuilt from texts with negative numbers and a minus judgment. In the value
    // and judgment columns these are kept without an apostrophe, unlike the leading minus in a
    // product code among the cell cases.
    rows.rows[3] = ResultRow::FromTexts("S1", "A4,B4", "-0.0120", "-1.25", "-", "remark 3");
    // Row index 2 is the P control, which has no value, so a "+" judgment is checked next to an
    // empty value cell.
    rows.rows[2].judgment = Judgment::Positive;
    rows.rows[2].judgmentText = QStringLiteral("+");
    const QStringList lines = Lines();
    EXPECT_TRUE(lines[4].contains(",-0.0120,-1.25,-,")) << lines[4].toStdString();
    EXPECT_TRUE(lines[3].contains(",,+,")) << lines[3].toStdString();
    // A value cell holds what its row formats; a text in a number column is defused all the same.
    EXPECT_EQ(CsvCell(QStringLiteral("=1+1"), CsvColumn::Number), QStringLiteral("'=1+1"));
}

TEST_F(CsvTest, ExportWritesTheFileOrReportsWhyNot)
{
    // QTemporaryDir removes the folder and the written file when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.csv"));
    QString error;
    ASSERT_TRUE(ExportCsv(record, rows, path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds exactly the bytes ResultRowsCsv returns, including the byte-order mark and
    // the line ends.
    EXPECT_EQ(file.readAll(), ResultRowsCsv(record, rows));
    // A path into a folder that does not exist makes the export return false and fill in a
    // message.
    EXPECT_FALSE(ExportCsv(record, rows, dir.filePath(QStringLiteral("missing/rows.csv")), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

namespace {

// Titles and order IDs for one batch, the names expected back, and the names taken as already on
// disk.
struct NamesCase
{
    const char* what;
    QVector<BatchName> names;
    QStringList expected;
    // Defaults to no names, so most cases see an empty folder.
    QStringList onDisk = {};
};

class UniqueOutputNamesTest : public ::testing::TestWithParam<NamesCase>
{
};

TEST_P(UniqueOutputNamesTest, EveryOutputGetsANameOfItsOwn)
{
    const QStringList onDisk = GetParam().onDisk;
    // The callback tells UniqueOutputNames whether a name already exists; here it looks only in
    // the case's list.
    const QStringList names =
        UniqueOutputNames(GetParam().names, [&onDisk](const QString& name) { return onDisk.contains(name); });
    EXPECT_EQ(names, GetParam().expected);
    // Besides matching the exact names, no two outputs may be equal once case-folded, so they stay
    // distinct on file systems that ignore letter case.
    QStringList folded;
    for (const QString& name : names) {
        EXPECT_FALSE(folded.contains(name.toCaseFolded())) << name.toStdString();
        folded << name.toCaseFolded();
    }
}

// With IDs O, O-2 and O, the third would become A-O-2, which the second already holds, so it moves
// on to -3. IDs o and O collide once case is ignored, so the second gets -2. Slashes in an ID
// become underscores, while the direction control is dropped rather than replaced.
INSTANTIATE_TEST_SUITE_P(
    Batches, UniqueOutputNamesTest,
    ::testing::Values(
        NamesCase{"distinct", {{"20261205-A", "1"}, {"20261205-B", "2"}}, {"20261205-A", "20261205-B"}},
        // Both colliding experiments get their order ID, whichever comes first; the third keeps its plain name.
        NamesCase{"collision",
                  {{"20261205-A", "2"}, {"20261205-B", "3"}, {"20261205-A", "1"}},
                  {"20261205-A-2", "20261205-B", "20261205-A-1"}},
        // The same file listed twice.
        NamesCase{"same order ID",
                  {{"20261205-A", "7"}, {"20261205-A", "7"}, {"20261205-A", "7"}},
                  {"20261205-A-7", "20261205-A-7-2", "20261205-A-7-3"}},
        // A number added to one order ID must not land on another order ID.
        NamesCase{"numbered name of another order ID",
                  {{"20261205-A", "O"}, {"20261205-A", "O-2"}, {"20261205-A", "O"}},
                  {"20261205-A-O", "20261205-A-O-2", "20261205-A-O-3"}},
        NamesCase{"names that differ only in case",
                  {{"20261205-A", "o"}, {"20261205-A", "O"}},
                  {"20261205-A-o", "20261205-A-O-2"}},
        // A numbered name never lands on a file already there; the plain names are the batch's own to replace.
        NamesCase{"numbered name on disk",
                  {{"20261205-A", "7"}, {"20261205-A", "7"}},
                  {"20261205-A-7", "20261205-A-7-3"},
                  {"20261205-A-7", "20261205-A-7-2"}},
        NamesCase{"order ID with folders",
                  {{"20261205-A", "x/../../ESCAPED3"}, {"20261205-A", "y"}},
                  {"20261205-A-x_.._.._ESCAPED3", "20261205-A-y"}},
        NamesCase{"order ID with a direction control",
                  {{"20261205-A", QString::fromUtf16(u"fdp.\u202Eexe")}, {"20261205-A", "z"}},
                  {"20261205-A-fdp.exe", "20261205-A-z"}},
        NamesCase{"empty batch", {}, {}}),
    [](const auto& info) {
        // Same renaming of case descriptions as for the cell cases.
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(UniqueOutputNamesLengthTest, LongTitlesAndOrderIdsFitTheFileSystem)
{
    // ExportFileName cuts the 300-character title first; the order ID then comes on top. Each name
    // plus four bytes for an extension must fit into 255 bytes and still keep the date prefix and
    // at least one title character.
    const QString title = ExportFileName(QDate(2026, 12, 5), QString(300, u'猪'));
    const QString longId(1000, u'7');
    const QStringList names = UniqueOutputNames({{title, longId}, {title, longId}, {title, "O"}});
    ASSERT_EQ(names.size(), 3);
    for (const QString& name : names) {
        EXPECT_LE(name.toUtf8().size() + 4, 255) << name.toStdString();
        EXPECT_TRUE(name.startsWith(QStringLiteral("20261205-猪"))) << name.toStdString();
    }
    // The long order ID is kept only up to its first 120 characters.
    EXPECT_TRUE(names[0].endsWith(QStringLiteral("-") + longId.left(120)));
    // The second entry repeats both the title and the ID of the first, so a number tells it apart.
    EXPECT_TRUE(names[1].endsWith(QStringLiteral("-2")));
    // The third entry differs only in its short order ID, which is kept whole.
    EXPECT_TRUE(names[2].endsWith(QStringLiteral("-O")));
}

// The counters are atomic because the callback may run on several threads at once. Each index must
// be counted exactly once, also with zero threads and with no items at all.
TEST(RunInParallelTest, EveryIndexOnceWhateverTheThreadCount)
{
    for (const int threads : {0, 1, 2, 8}) {
        for (const int count : {0, 1, 5, 100}) {
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
            RunInParallel(count, threads, [&](int index) { ++runs[static_cast<std::size_t>(index)]; });
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << threads << " threads, " << count << " items";
        }
    }
}

} // namespace
