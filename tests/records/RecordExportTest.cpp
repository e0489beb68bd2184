#include "StoreFixture.h"

#include "lang/Language.h"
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

} // namespace
