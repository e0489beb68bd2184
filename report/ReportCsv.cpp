/*
 * Builds one experiment's result table as CSV text and writes it to a file. The head line and
 * every row line have eleven base cells in the same order, five from the record and six from the
 * row, and both get the titer cell and the four concentration cells inserted at the same
 * positions, so heads and values line up.
 */
#include "report/ReportCsv.h"

#include "base/FileWriting.h"
#include "experiment/CalculationResult.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/JudgmentMethod.h"
#include "experiment/StandardCurve.h"
#include "lang/Language.h"
#include "report/CsvCells.h"

namespace {

// The titer column stands after the calculated value, and only for kits with titer settings.
constexpr int kTiterColumn = 9;

// The concentration columns stand after the calculated value and the titer.
void InsertConcentrationCells(QStringList& cells, const QStringList& concentration, bool withTiters)
{
    // With titers the concentration cells start at index 10: eleven base cells, the titer at 9
    // makes twelve, and the four concentration cells take 10 to 13.
    int at = kTiterColumn + (withTiters ? 1 : 0);
    for (const QString& cell : concentration)
        cells.insert(at++, cell);
}

} // namespace

QStringList ConcentrationCsvHeads()
{
    QStringList heads;
    for (const char16_t* head : {u"浓度", u"单位", u"范围标记", u"稀释倍数"})
        heads << CsvCell(Translate(QString::fromUtf16(head)));
    return heads;
}

QStringList ConcentrationCsvCells(const ResultRow& row, const QString& unit)
{
    // Control rows get four empty cells rather than none, keeping the later columns in place.
    if (row.IsControl())
        return {QString(), QString(), QString(), QString()};
    return {CsvCell(row.concentration ? SignificantText(*row.concentration) : QString(), CsvColumn::Number),
            CsvCell(unit), CsvCell(ConcentrationFlagText(row.concentrationFlag)),
            CsvCell(row.DilutionText(), CsvColumn::Number)};
}

QString ResultRowsCsvHeadLine(bool withTiters, bool withConcentrations)
{
    static const char16_t* const kHeads[] = {u"实验单号", u"产品货号", u"试剂盒名称", u"试剂盒批号",
                                             u"检测日期", u"编号",     u"孔位置",     u"平均OD",
                                             u"计算值",   u"判断结果", u"备注"};
    QStringList heads;
    for (const char16_t* head : kHeads)
        heads << CsvCell(Translate(QString::fromUtf16(head)));
    if (withTiters)
        heads.insert(kTiterColumn, CsvCell(Translate(QStringLiteral("滴度"))));
    if (withConcentrations)
        InsertConcentrationCells(heads, ConcentrationCsvHeads(), withTiters);
    return CsvLine(heads);
}

QByteArray ResultRowsCsv(const ExperimentRecord& record, const CalculationResult& result)
{
    // Concentration columns appear only for methods whose added columns are the concentration
    // ones; the unit is read once for all rows.
    const bool withConcentrations = record.Method().Columns() == JudgmentMethod::AddedColumns::Concentration;
    const QString unit = record.Curve().Unit().trimmed();
    QString out = ResultRowsCsvHeadLine(result.withTiters, withConcentrations);
    const QStringList fixed = {
        CsvCell(record.OrderId()),
        CsvCell(record.Text(ExperimentRecord::ProductCode)),
        CsvCell(record.Text(ExperimentRecord::KitName)),
        CsvCell(record.Text(ExperimentRecord::KitLotNo)),
        record.TestDate().date().toString(QStringLiteral("yyyy-MM-dd")),
    };
    for (const ResultRow& row : result.rows) {
        QStringList cells = fixed;
        cells << CsvCell(row.id) << CsvCell(row.wells) << CsvCell(row.AverageOdText(), CsvColumn::Number)
              << CsvCell(row.ValueText(), CsvColumn::Number) << CsvCell(row.judgmentText, CsvColumn::Judgment)
              << CsvCell(row.remark);
        // The titer goes in before the concentration cells, whose position assumes it is already
        // there.
        if (result.withTiters)
            cells.insert(kTiterColumn, CsvCell(row.TiterText(true), CsvColumn::Judgment));
        if (withConcentrations)
            InsertConcentrationCells(cells, ConcentrationCsvCells(row, unit), result.withTiters);
        out += CsvLine(cells);
    }
    return CsvBytes(out);
}

bool ExportCsv(const ExperimentRecord& record, const CalculationResult& result, const QString& path, QString* error)
{
    // The result and error are those of WriteWholeFile.
    return WriteWholeFile(path, ResultRowsCsv(record, result), error);
}
