#include "app/cli/CliCommands.h"
#include "app/cli/CliSupport.h"
#include "base/SilentAbort.h"
#include "formula/FormulaParser.h"
#include "qc/TiterEquation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

QJsonValue Number(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue TitersJson(const std::optional<TiterSummary>& summary)
{
    if (!summary)
        return QJsonValue::Null;
    QJsonArray groups;
    for (const TiterGroup& group : summary->groups)
        groups.append(QJsonObject{{"upTo", Number(group.upTo)}, {"count", group.count}});
    return QJsonObject{{"mean", Number(summary->mean)},
                       {"gmt", Number(summary->gmt)},
                       {"cv", Number(summary->cv)},
                       {"positivePercent", Number(summary->positivePercent)},
                       {"min", Number(summary->min)},
                       {"max", Number(summary->max)},
                       {"groups", groups}};
}

QJsonObject ToJson(const CliRun& run)
{
    const ResultSet& r = run.record->Results;
    QJsonArray rows;
    if (run.outcome.replacedResults()) {
        for (int i = 0; i < r.RowCount(); ++i) {
            QJsonObject row{{"id", r.sampleIds.at(i)}, {"wells", r.wells.at(i)},        {"od", r.averageOds.at(i)},
                            {"value", r.values.at(i)}, {"judgment", r.judgments.at(i)}, {"remark", r.remarks.at(i)}};
            if (r.HasTiters() && !r.IsControlRow(i))
                row.insert(QStringLiteral("titer"), Number(r.titers.value(i)));
            rows.append(row);
        }
    }
    QJsonArray histogram;
    if (run.outcome.reachedReport()) {
        for (const HistogramBar& bar : run.outcome.histogram.bars)
            histogram.append(QJsonObject{{"x", bar.x}, {"count", bar.count}});
    }
    const bool withCv = run.outcome.reachedReport() && r.odCv.has_value();
    QJsonObject json{{"orderId", run.record->OrderId()},
                     {"completed", run.outcome.completed()},
                     {"messages", QJsonArray::fromStringList(run.services.messages)},
                     {"rows", rows},
                     {"cv", withCv ? QJsonValue(*r.odCv) : QJsonValue(QJsonValue::Null)},
                     {"histogram", histogram}};
    // Only kits with titer settings say anything about titers, so scripts written for other kits see no change.
    if (r.HasTiters())
        json.insert(QStringLiteral("titers"), TitersJson(run.outcome.reachedReport() ? r.titerSummary : std::nullopt));
    return json;
}

void PrintTiterSummary(QTextStream& out, const TiterSummary& s)
{
    const auto titer = [](const std::optional<double>& v) { return v ? TiterText(*v) : QStringLiteral("-"); };
    const auto percent = [](const std::optional<double>& v) {
        return v ? QString::number(*v, 'f', 1) + QLatin1Char('%') : QStringLiteral("-");
    };
    out << "Titers: mean " << titer(s.mean) << ", GMT " << titer(s.gmt) << ", CV "
        << percent(s.cv ? std::optional<double>(*s.cv * 100) : std::nullopt) << ", positive "
        << percent(s.positivePercent) << ", min " << titer(s.min) << ", max " << titer(s.max) << "\n";
    QStringList groups;
    for (const TiterGroup& group : s.groups)
        groups << (group.upTo ? QStringLiteral("<=") + TiterText(*group.upTo) : QStringLiteral("open")) +
                      QLatin1Char(':') + QString::number(group.count);
    out << "Groups: " << groups.join(QStringLiteral(", ")) << "\n";
}

// A plain table: one line per result row, columns padded to their widest text.
void PrintTable(QTextStream& out, const CliRun& run)
{
    for (const QString& message : run.services.messages)
        out << "! " << message << "\n";
    if (!run.outcome.replacedResults())
        return;
    const ResultSet& r = run.record->Results;
    QList<QStringList> columns = {r.sampleIds, r.wells, r.averageOds, r.values, r.judgments, r.remarks};
    QStringList heads = {"ID", "Wells", "OD", "Value", "Judgment", "Remark"};
    if (r.HasTiters()) {
        QStringList titers;
        for (int i = 0; i < r.RowCount(); ++i)
            titers << r.TiterCell(i);
        columns.insert(4, titers);
        heads.insert(4, QStringLiteral("Titer"));
    }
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
    for (int i = 0; i < r.RowCount(); ++i) {
        QStringList cells;
        for (const QStringList& column : columns)
            cells << column.at(i);
        line(cells);
    }
    if (run.outcome.reachedReport())
        out << "CV: " << (r.odCv ? QString::number(*r.odCv * 100, 'f', 1) + QLatin1Char('%') : QStringLiteral("-"))
            << "\n";
    if (run.outcome.reachedReport() && r.titerSummary)
        PrintTiterSummary(out, *r.titerSummary);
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
