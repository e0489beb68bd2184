#include "app/cli/CliCommands.h"
#include "app/cli/CliSupport.h"
#include "base/SilentAbort.h"
#include "formula/FormulaParser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

QJsonObject ToJson(const CliRun& run)
{
    const ResultSet& r = run.record->Results;
    QJsonArray rows;
    if (run.outcome.replacedResults()) {
        for (int i = 0; i < r.RowCount(); ++i) {
            rows.append(QJsonObject{{"id", r.sampleIds.at(i)},
                                    {"wells", r.wells.at(i)},
                                    {"od", r.averageOds.at(i)},
                                    {"value", r.values.at(i)},
                                    {"judgment", r.judgments.at(i)},
                                    {"remark", r.remarks.at(i)}});
        }
    }
    QJsonArray histogram;
    if (run.outcome.reachedReport()) {
        for (const HistogramBar& bar : run.outcome.histogram.bars)
            histogram.append(QJsonObject{{"x", bar.x}, {"count", bar.count}});
    }
    const bool withCv = run.outcome.reachedReport() && r.odCv.has_value();
    return QJsonObject{{"orderId", run.record->OrderId()},
                       {"completed", run.outcome.completed()},
                       {"messages", QJsonArray::fromStringList(run.services.messages)},
                       {"rows", rows},
                       {"cv", withCv ? QJsonValue(*r.odCv) : QJsonValue(QJsonValue::Null)},
                       {"histogram", histogram}};
}

// A plain table: one line per result row, columns padded to their widest text.
void PrintTable(QTextStream& out, const CliRun& run)
{
    for (const QString& message : run.services.messages)
        out << "! " << message << "\n";
    if (!run.outcome.replacedResults())
        return;
    const ResultSet& r = run.record->Results;
    const QList<QStringList> columns = {r.sampleIds, r.wells, r.averageOds, r.values, r.judgments, r.remarks};
    const QStringList heads = {"ID", "Wells", "OD", "Value", "Judgment", "Remark"};
    QVector<int> widths;
    for (int c = 0; c < columns.size(); ++c) {
        int width = static_cast<int>(heads.at(c).size());
        for (const QString& text : columns.at(c))
            width = std::max(width, static_cast<int>(text.size()));
        widths << width;
    }
    const auto line = [&](const QStringList& cells) {
        QStringList padded;
        for (int c = 0; c < cells.size(); ++c)
            padded << cells.at(c).leftJustified(widths.at(c));
        out << padded.join(QStringLiteral("  ")).trimmed() << "\n";
    };
    line(heads);
    for (int i = 0; i < r.RowCount(); ++i)
        line(
            {r.sampleIds.at(i), r.wells.at(i), r.averageOds.at(i), r.values.at(i), r.judgments.at(i), r.remarks.at(i)});
    if (run.outcome.reachedReport())
        out << "CV: " << (r.odCv ? QString::number(*r.odCv * 100, 'f', 1) + QLatin1Char('%') : QStringLiteral("-"))
            << "\n";
}

int BadUsage(const QString& error)
{
    QTextStream(stderr) << error << "\nSee corvane-elisa-cli --help\n";
    return CliBadUsage;
}

} // namespace

int RunCalcCommand(const QStringList& arguments)
{
    QStringList args = arguments;
    QString error;
    if (!TakeLanguageOption(args, error))
        return BadUsage(error);
    const bool json = TakeFlag(args, QStringLiteral("--json"));
    CliPlateOption plate;
    if (!TakePlateOptions(args, plate, error))
        return BadUsage(error);
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
        return BadUsage(QStringLiteral("calc needs exactly one FILE.ezz"));
    CliRun run;
    const int status = LoadAndCalculate(args.first(), run, plate);
    if (status == CliBadUsage)
        return status;
    QTextStream out(stdout);
    if (json)
        out << QJsonDocument(ToJson(run)).toJson(QJsonDocument::Compact) << "\n";
    else
        PrintTable(out, run);
    return status;
}

int RunEvalCommand(const QStringList& args)
{
    if (args.size() != 1)
        return BadUsage(QStringLiteral("eval needs exactly one expression"));
    CliServices services;
    services.toStderr = true;
    QTextStream err(stderr);
    try {
        FormulaParser parser(services);
        parser.SetExpression(args.first());
        parser.Compile();
        const FormulaValue value = parser.Execute();
        QTextStream(stdout) << value.ToText() << "\n";
        return CliCompleted;
    } catch (const FormulaError& e) {
        err << e.Message() << "\n";
    } catch (const SilentAbort&) {
    }
    return CliStopped;
}
