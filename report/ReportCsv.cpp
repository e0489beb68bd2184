#include "report/ReportCsv.h"

#include "base/FileWriting.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "report/CsvCells.h"

namespace {

// The titer column stands after the calculated value, and only for kits with titer settings.
constexpr int kTiterColumn = 9;

} // namespace

QString ResultRowsCsvHeadLine(bool withTiters)
{
    static const char16_t* const kHeads[] = {u"实验单号", u"产品货号", u"试剂盒名称", u"试剂盒批号",
                                             u"检测日期", u"编号",     u"孔位置",     u"平均OD",
                                             u"计算值",   u"判断结果", u"备注"};
    QStringList heads;
    for (const char16_t* head : kHeads)
        heads << CsvCell(Translate(QString::fromUtf16(head)));
    if (withTiters)
        heads.insert(kTiterColumn, CsvCell(Translate(QStringLiteral("滴度"))));
    return CsvLine(heads);
}

QByteArray ResultRowsCsv(const ExperimentRecord& record)
{
    using F = ExperimentRecord;
    const ResultSet& rows = record.Results;
    QString out = ResultRowsCsvHeadLine(rows.HasTiters());
    const QStringList fixed = {
        CsvCell(record.OrderId()),
        CsvCell(record.Text(F::ProductCode)),
        CsvCell(record.Text(F::KitName)),
        CsvCell(record.Text(F::KitLotNo)),
        record.TestDate().date().toString(QStringLiteral("yyyy-MM-dd")),
    };
    for (int r = 0; r < rows.RowCount(); ++r) {
        QStringList cells = fixed;
        cells << CsvCell(rows.sampleIds.value(r)) << CsvCell(rows.wells.value(r))
              << CsvCell(rows.averageOds.value(r), CsvColumn::Number)
              << CsvCell(rows.values.value(r), CsvColumn::Number)
              << CsvCell(rows.judgments.value(r), CsvColumn::Judgment) << CsvCell(rows.remarks.value(r));
        if (rows.HasTiters())
            cells.insert(kTiterColumn, CsvCell(rows.TiterCell(r), CsvColumn::Judgment));
        out += CsvLine(cells);
    }
    return CsvBytes(out);
}

bool ExportCsv(const ExperimentRecord& record, const QString& path, QString* error)
{
    return WriteWholeFile(path, ResultRowsCsv(record), error);
}
