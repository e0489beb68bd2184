#include "report/ReportCsv.h"

#include "base/FileWriting.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/NumberFormat.h"
#include "lang/Language.h"

namespace {

enum class Column { Text, Number, Judgment };

bool StartsLikeFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
           first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
}

QString Defused(const QString& text, Column column)
{
    bool isNumber = false;
    if (column == Column::Number)
        ParseDecimal(text, &isNumber);
    const bool isSign = column == Column::Judgment && (text == QLatin1String("+") || text == QLatin1String("-"));
    if (isNumber || isSign || !StartsLikeFormula(text))
        return text;
    return QLatin1Char('\'') + text;
}

QString Quoted(const QString& text)
{
    const bool needsQuotes = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                             text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!needsQuotes)
        return text;
    QString escaped = text;
    escaped.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

void AppendLine(QString& out, const QStringList& cells)
{
    out += cells.join(QLatin1Char(','));
    out += QLatin1String("\r\n");
}

} // namespace

QByteArray ResultRowsCsv(const ExperimentRecord& record)
{
    using F = ExperimentRecord;
    static const char16_t* const kHeads[] = {u"实验单号", u"产品货号", u"试剂盒名称", u"试剂盒批号",
                                             u"检测日期", u"编号",     u"孔位置",     u"平均OD",
                                             u"计算值",   u"判断结果", u"备注"};
    QString out;
    QStringList heads;
    for (const char16_t* head : kHeads)
        heads << Quoted(Translate(QString::fromUtf16(head)));
    AppendLine(out, heads);

    const QStringList fixed = {
        Quoted(Defused(record.OrderId(), Column::Text)),
        Quoted(Defused(record.Text(F::ProductCode), Column::Text)),
        Quoted(Defused(record.Text(F::KitName), Column::Text)),
        Quoted(Defused(record.Text(F::KitLotNo), Column::Text)),
        record.TestDate().date().toString(QStringLiteral("yyyy-MM-dd")),
    };
    const ResultSet& rows = record.Results;
    for (int r = 0; r < rows.RowCount(); ++r) {
        QStringList cells = fixed;
        cells << Quoted(Defused(rows.sampleIds.value(r), Column::Text))
              << Quoted(Defused(rows.wells.value(r), Column::Text))
              << Quoted(Defused(rows.averageOds.value(r), Column::Number))
              << Quoted(Defused(rows.values.value(r), Column::Number))
              << Quoted(Defused(rows.judgments.value(r), Column::Judgment))
              << Quoted(Defused(rows.remarks.value(r), Column::Text));
        AppendLine(out, cells);
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

bool ExportCsv(const ExperimentRecord& record, const QString& path, QString* error)
{
    return WriteWholeFile(path, ResultRowsCsv(record), error);
}
