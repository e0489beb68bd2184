#include "report/ReportCsv.h"

#include "base/FileWriting.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "report/CsvCells.h"

QString ResultRowsCsvHeadLine()
{
    static const char16_t* const kHeads[] = {u"实验单号", u"产品货号", u"试剂盒名称", u"试剂盒批号",
                                             u"检测日期", u"编号",     u"孔位置",     u"平均OD",
                                             u"计算值",   u"判断结果", u"备注"};
    QStringList heads;
    for (const char16_t* head : kHeads)
        heads << CsvCell(Translate(QString::fromUtf16(head)));
    return CsvLine(heads);
}

QByteArray ResultRowsCsv(const ExperimentRecord& record)
{
    using F = ExperimentRecord;
    QString out = ResultRowsCsvHeadLine();
    const QStringList fixed = {
        CsvCell(record.OrderId()),
        CsvCell(record.Text(F::ProductCode)),
        CsvCell(record.Text(F::KitName)),
        CsvCell(record.Text(F::KitLotNo)),
        record.TestDate().date().toString(QStringLiteral("yyyy-MM-dd")),
    };
    const ResultSet& rows = record.Results;
    for (int r = 0; r < rows.RowCount(); ++r) {
        QStringList cells = fixed;
        cells << CsvCell(rows.sampleIds.value(r)) << CsvCell(rows.wells.value(r))
              << CsvCell(rows.averageOds.value(r), CsvColumn::Number)
              << CsvCell(rows.values.value(r), CsvColumn::Number)
              << CsvCell(rows.judgments.value(r), CsvColumn::Judgment) << CsvCell(rows.remarks.value(r));
        out += CsvLine(cells);
    }
    return CsvBytes(out);
}

bool ExportCsv(const ExperimentRecord& record, const QString& path, QString* error)
{
    return WriteWholeFile(path, ResultRowsCsv(record), error);
}
