#include "StoreFixture.h"

#include "lang/Language.h"
#include "plateimport/XlsxWorkbook.h"
#include "records/RecordExport.h"
#include "support/GTestQt.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

const QDateTime kDay = QDateTime(QDate(2024, 6, 1), QTime(9, 0));

QVector<StoredExperiment> TwoExperiments()
{
    StoredExperiment first = MakeExperiment("A", kDay, "PRRS, \"blocking\"", "L1", 2, {"=cmd()", "ok"});
    StoredExperiment second = MakeExperiment("B", kDay, "猪瘟", "L2", 1);
    second.calculation.rows.last().judgment = Judgment::Negative;
    second.calculation.rows.last().judgmentText = "-";
    return {first, second};
}

TEST(RecordExportTest, CsvHasOneLinePerSampleWithItsExperimentsColumns)
{
    SetEnglish(true);
    const QString csv = QString::fromUtf8(SampleRowsCsv(TwoExperiments()).mid(3));
    const QStringList lines = csv.split("\r\n");
    ASSERT_EQ(lines.size(), 5) << "head, three samples, and the empty text after the last line end";
    EXPECT_TRUE(lines[0].startsWith("Order ID,")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "A,PC-PRR,\"PRRS, \"\"blocking\"\"\",L1,2024-06-01,S1,E1,0.1001,0.35,+,'=cmd()");
    EXPECT_EQ(lines[2], "A,PC-PRR,\"PRRS, \"\"blocking\"\"\",L1,2024-06-01,S2,E2,0.1002,0.35,+,ok");
    EXPECT_EQ(lines[3], "B,PC-猪瘟,猪瘟,L2,2024-06-01,S1,E1,0.1001,0.35,-,");
    EXPECT_TRUE(SampleRowsCsv(TwoExperiments()).startsWith("\xEF\xBB\xBF"));
}

TEST(RecordExportTest, WorkbookIsWrittenWholeOrNotAtAll)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("month.xlsx");
    QString error;
    ASSERT_TRUE(ExportSampleRowsXlsx(TwoExperiments(), path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("PK\x03\x04")) << "a zip container";
    EXPECT_TRUE(bytes.contains("xl/worksheets/sheet1.xml"));
    EXPECT_FALSE(QFile::exists(path + ".part"));

    EXPECT_FALSE(ExportSampleRowsXlsx(TwoExperiments(), folder.filePath("missing/folder/x.xlsx"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ExportSampleRowsCsv(TwoExperiments(), folder.filePath("missing/folder/x.csv"), &error));
}

// The sheet's cells as texts, row by row; numbers as the workbook holds them ("60", not "60.00").
QVector<QStringList> SheetCells(const QString& path, int sheet = 0)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    XlsxWorkbook workbook;
    EXPECT_EQ(workbook.Open(file.readAll()), XlsxWorkbook::Status::Opened);
    QVector<QStringList> rows;
    workbook.ReadSheet(sheet, 32, [&rows](int, const QVector<QStringView>& cells, bool) {
        QStringList texts;
        for (QStringView cell : cells)
            texts << cell.toString();
        rows << texts;
    });
    return rows;
}

// A workbook re-saved as CSV or edited cell by cell must not run what a sample's remark holds.
TEST(RecordExportTest, WorkbookTextsNeverRunAsFormulas)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("month.xlsx");
    QString error;
    ASSERT_TRUE(ExportSampleRowsXlsx(TwoExperiments(), path, &error)) << error.toStdString();
    const QVector<QStringList> sheet = SheetCells(path);
    ASSERT_EQ(sheet.size(), 4);
    EXPECT_EQ(sheet[1].last(), "'=cmd()");
    EXPECT_EQ(sheet[3].mid(9, 1), QStringList{"-"}) << "a judgment sign stays a sign";
}

TEST(RecordExportTest, StandardCurveExperimentsBringTheirConcentrationColumns)
{
    SetEnglish(true);
    const QVector<StoredExperiment> experiments = {MakeExperiment("A", kDay, "PRRS", "L1", 1),
                                                   MakeCurveExperiment("C", kDay)};
    const QStringList lines = QString::fromUtf8(SampleRowsCsv(experiments).mid(3)).split("\r\n");
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].endsWith(",Calculated Value,Concentration,Unit,Range flag,Dilution,Result,Remarks"))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], "A,PC-PRR,PRRS,L1,2024-06-01,S1,E1,0.1001,0.35,,,,,+,");
    EXPECT_EQ(lines[2], "C,PC-Pro,Progesterone,P1,2024-06-01,S1,E1,0.1001,,60.00,ng/mL,,10,,");
    EXPECT_EQ(lines[3], "C,PC-Pro,Progesterone,P1,2024-06-01,S2,E2,0.1002,,,ng/mL,>ULOQ,1,,");
    EXPECT_EQ(lines[4], "C,PC-Pro,Progesterone,P1,2024-06-01,S3,E3,0.1003,,0.2000,ng/mL,<LLOQ,1,,");

    QTemporaryDir folder;
    const QString path = folder.filePath("curve.xlsx");
    QString error;
    ASSERT_TRUE(ExportSampleRowsXlsx(experiments, path, &error)) << error.toStdString();
    const QVector<QStringList> sheet = SheetCells(path);
    ASSERT_EQ(sheet.size(), 5);
    EXPECT_EQ(sheet[0].mid(9, 4), (QStringList{"Concentration", "Unit", "Range flag", "Dilution"}));
    // Concentrations and dilutions are numbers in the workbook, not the texts the CSV shows.
    EXPECT_EQ(sheet[2].mid(9, 4), (QStringList{"60", "ng/mL", "", "10"}));
    EXPECT_EQ(sheet[4].mid(9, 4), (QStringList{"0.2", "ng/mL", "<LLOQ", "1"}));
}

// A spreadsheet's sheet ends at 1,048,576 rows: an export of more goes on on further sheets, each headed again.
TEST(RecordExportTest, WorkbookGoesOnOnFurtherSheets)
{
    SetEnglish(true);
    QTemporaryDir folder;
    const QString path = folder.filePath("many.xlsx");
    QString error;
    ASSERT_TRUE(ExportSampleRowsXlsx(TwoExperiments(), path, &error, 3)) << error.toStdString();
    const QVector<QStringList> first = SheetCells(path, 0);
    const QVector<QStringList> second = SheetCells(path, 1);
    ASSERT_EQ(first.size(), 3);
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second[0], first[0]) << "the heads again";
    EXPECT_EQ(first[2].mid(5, 1), QStringList{"S2"});
    EXPECT_EQ(second[1].first(), "B");
}

class PagedExportTest : public StoreFixture
{
};

// An export reads the records a page at a time; every experiment comes, once, in the list's order, and progress is
// told as the pages go.
TEST_P(PagedExportTest, EveryExperimentOnceInTheListsOrder)
{
    SetEnglish(true);
    QVector<StoredExperiment> newestFirst;
    for (int i = 0; i < 130; ++i) {
        const StoredExperiment experiment = MakeExperiment(QStringLiteral("ORDER-%1").arg(i, 3, 10, QLatin1Char('0')),
                                                           kDay.addDays(i), "PRRS", "L1", 2, {"=cmd()", "ok"});
        ASSERT_TRUE(m_store.AddRevision(experiment)) << m_store.LastError().toStdString();
        newestFirst.prepend(experiment);
    }
    QTemporaryDir folder;
    const QString path = folder.filePath("all.csv");
    QString error;
    QVector<int> done;
    ASSERT_TRUE(ExportFoundSampleRows(m_store, RecordQuery(), SampleRowsFormat::Csv, path, &error,
                                      [&done](int written, int total) {
                                          EXPECT_EQ(total, 130);
                                          done << written;
                                      }))
        << error.toStdString();
    EXPECT_EQ(done, (QVector<int>{100, 130}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), SampleRowsCsv(newestFirst));

    EXPECT_FALSE(ExportFoundSampleRows(m_store, RecordQuery(), SampleRowsFormat::Xlsx,
                                       folder.filePath("missing/all.xlsx"), &error));
    EXPECT_FALSE(error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, PagedExportTest,
                         ::testing::Values(RecordLocation::Engine::Sqlite, RecordLocation::Engine::Postgres),
                         EngineName);

} // namespace
