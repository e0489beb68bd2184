/*
 * Runs the calc and eval commands. RunCalcCommand takes the language, --json and plate options out
 * of a copy of the arguments and requires that exactly the file remain. It hands the file to
 * LoadAndCalculate, and unless that returns bad usage, the filled CliRun is printed either as one
 * compact JSON object built by ToJson or as the padded table of PrintTable. The calculation's
 * status is returned as the exit status. RunEvalCommand compiles and executes one formula, then
 * prints its value or the formula error. BadUsage is the common exit for malformed arguments.
 */
#include "app/cli/CliCommands.h"
#include "app/cli/CliSupport.h"
#include "base/SilentAbort.h"
#include "calc/StandardCurveJson.h"
#include "experiment/JudgmentMethod.h"
#include "formula/FormulaParser.h"
#include "qc/TiterEquation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

// An empty optional becomes JSON null, so the key is still written when the value was not
// computed.
QJsonValue Number(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Gives null when there is no summary. Otherwise each group gives its upper bound and count; the
// bound is null for a group without one, which PrintTiterSummary shows as open.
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

// Titer and concentration keys are added only to rows that are not controls. Concentration keys
// also need a method whose added column is a concentration, so the keys present in a row depend on
// the kit's method.
QJsonObject ToJson(const CliRun& run)
{
    const CalculationResult& r = run.result;
    const JudgmentMethod& method = run.record->Method();
    const bool concentrations = method.Columns() == JudgmentMethod::AddedColumns::Concentration;
    QJsonArray rows;
    for (const ResultRow& resultRow : r.rows) {
        QJsonObject row{{"id", resultRow.id},
                        {"wells", resultRow.wells},
                        {"od", resultRow.AverageOdText()},
                        {"value", resultRow.ValueText()},
                        {"judgment", resultRow.judgmentText},
                        {"remark", resultRow.remark}};
        if (r.withTiters && !resultRow.IsControl())
            row.insert(QStringLiteral("titer"), Number(resultRow.titer));
        if (concentrations && !resultRow.IsControl()) {
            const QString flag = ConcentrationFlagText(resultRow.concentrationFlag);
            row.insert(QStringLiteral("concentration"), Number(resultRow.concentration));
            // An empty flag text is written as null, not as an empty string.
            row.insert(QStringLiteral("concentrationFlag"), flag.isEmpty() ? QJsonValue() : QJsonValue(flag));
            row.insert(QStringLiteral("dilution"), Number(resultRow.dilution));
            // Outside the range: the bound the value lies beyond, and the curve's extrapolation named as such.
            row.insert(QStringLiteral("concentrationBound"), Number(resultRow.concentrationBound));
            row.insert(QStringLiteral("extrapolatedConcentration"), Number(resultRow.extrapolatedConcentration));
            row.insert(QStringLiteral("replicateCv"), Number(resultRow.replicateCvPercent));
            row.insert(QStringLiteral("belowLod"), resultRow.belowLod);
            if (!resultRow.judgmentNote.isEmpty())
                row.insert(QStringLiteral("judgmentNote"), resultRow.judgmentNote);
        }
        rows.append(row);
    }
    QJsonArray histogram;
    for (const HistogramBar& bar : r.histogram.bars)
        histogram.append(QJsonObject{{"x", bar.x}, {"count", bar.count}});
    // The completed key is written even when it is false, together with the messages, so a script
    // can tell a stopped calculation from one whose rows are final.
    QJsonObject json{{"orderId", run.record->OrderId()},
                     {"completed", r.IsCompleted()},
                     {"messages", QJsonArray::fromStringList(run.services.messages)},
                     {"rows", rows},
                     {"histogram", histogram}};
    // The CV across the samples' mean ODs, plate-wide. Scripts of the qualitative methods read it as "cv"; beside
    // the standard-curve method's replicate CVs it is named so it cannot be taken for one.
    json.insert(method.JudgedBy() == JudgmentMethod::Kind::StandardCurve ? QStringLiteral("sampleMeansCv")
                                                                         : QStringLiteral("cv"),
                Number(r.cv));
    // Only kits with titer settings say anything about titers, so scripts written for other kits see no change.
    if (r.withTiters)
        json.insert(QStringLiteral("titers"), TitersJson(r.titerSummary));
    // Likewise the curve: null when the calculation stopped before it was fitted.
    if (method.JudgedBy() == JudgmentMethod::Kind::StandardCurve)
        json.insert(QStringLiteral("curve"), r.curve ? QJsonValue(StandardCurveJson(*r.curve)) : QJsonValue());
    return json;
}

// s.cv holds a fraction and is scaled by 100 for display, while positivePercent is printed as it
// is. For example, a cv of 0.125 prints as CV 12.5%. Absent values print as a dash.
void PrintTiterSummary(QTextStream& out, const TiterSummary& s)
{
    const auto titer = [](const std::optional<double>& v) { return v ? TiterText(*v) : QStringLiteral("-"); };
    const auto percent = [](const std::optional<double>& v) {
        return v ? QString::number(*v, 'f', 1) + QLatin1Char('%') : QStringLiteral("-");
    };
    out << "Titers: mean " << titer(s.mean) << ", GMT " << titer(s.gmt) << ", CV "
        << percent(s.cv ? std::optional<double>(*s.cv * 100) : std::nullopt) << ", positive "
        << percent(s.positivePercent) << ", min " << titer(s.min) << ", max " << titer(s.max) << "\n";
    // Each group prints as its bound and count joined by a colon. A group with no upper bound and
    // 5 samples prints as open:5.
    QStringList groups;
    for (const TiterGroup& group : s.groups)
        groups << (group.upTo ? QStringLiteral("<=") + TiterText(*group.upTo) : QStringLiteral("open")) +
                      QLatin1Char(':') + QString::number(group.count);
    out << "Groups: " << groups.join(QStringLiteral(", ")) << "\n";
}

// A plain table: one line per result row, columns padded to their widest text.
void PrintTable(QTextStream& out, const CliRun& run)
{
    // Messages come first and are printed even when no table follows.
    for (const QString& message : run.services.messages)
        out << "! " << message << "\n";
    const CalculationResult& r = run.result;
    // When ReplacedResults is false, the messages above are the whole output.
    if (!r.ReplacedResults())
        return;
    // The columns are kept parallel to heads. Every insert below touches both at the same index,
    // or the headings and widths would shift against the cells.
    QList<QStringList> columns(6);
    for (const ResultRow& row : r.rows) {
        columns[0] << row.id;
        columns[1] << row.wells;
        columns[2] << row.AverageOdText();
        columns[3] << row.ValueText();
        columns[4] << row.judgmentText;
        columns[5] << row.remark;
    }
    QStringList heads = {"ID", "Wells", "OD", "Value", "Judgment", "Remark"};
    if (r.withTiters) {
        QStringList titers;
        for (const ResultRow& row : r.rows)
            titers << row.TiterText(true);
        // The titer column goes in at index 4, before Judgment, which pushes Judgment and Remark
        // to 5 and 6.
        columns.insert(4, titers);
        heads.insert(4, QStringLiteral("Titer"));
    }
    // The standard curve's samples have a concentration instead of a value.
    if (r.curve) {
        // Index 3 is the Value column in both layouts, because the titer insert lands after it.
        // Its texts are replaced by concentrations, and the dilutions are inserted right after it,
        // ahead of any titer column.
        const int value = 3;
        columns[value].clear();
        QStringList dilutions;
        for (const ResultRow& row : r.rows) {
            columns[value] << row.ConcentrationText();
            dilutions << row.DilutionText();
        }
        const QString unit = r.curve->unit;
        heads[value] =
            unit.isEmpty() ? QStringLiteral("Concentration") : QStringLiteral("Concentration (%1)").arg(unit);
        columns.insert(value + 1, dilutions);
        heads.insert(value + 1, QStringLiteral("Dilution"));
    }
    QVector<int> widths;
    // Each width is the longest of the heading and the column's texts. For example, the head OD
    // with values 0.123 and 1.5 gives a width of 5.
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
        // Cells are left-justified and joined by two spaces, and trimming drops the padding after
        // the last cell.
        out << padded.join(QStringLiteral("  ")).trimmed() << "\n";
    };
    line(heads);
    // Rows are rebuilt across the columns, so every column must hold RowCount entries.
    for (int i = 0; i < r.RowCount(); ++i) {
        QStringList cells;
        for (const QStringList& column : columns)
            cells << column.at(i);
        line(cells);
    }
    // The plate-wide CV is shown as a percentage with one decimal, or as a dash when absent, and
    // only once the calculation reached the report.
    if (r.ReachedReport())
        out << "CV: " << (r.cv ? QString::number(*r.cv * 100, 'f', 1) + QLatin1Char('%') : QStringLiteral("-")) << "\n";
    if (r.titerSummary)
        PrintTiterSummary(out, *r.titerSummary);
    if (r.curve)
        out << "Curve: " << CurveModelName(r.curve->model) << QStringLiteral(", R² ")
            << QString::number(r.curve->rSquared, 'f', 4) << ", range " << SignificantText(r.curve->lloq) << "-"
            << SignificantText(r.curve->uloq) << "\n";
}

// Prints the error and a pointer to --help on stderr, and returns CliBadUsage.
int BadUsage(const QString& error)
{
    QTextStream(stderr) << error << "\nSee corvane-elisa-cli --help\n";
    return CliBadUsage;
}

} // namespace

// Whatever is left after the options must be exactly one argument that does not start with --, so
// an unknown option is rejected rather than taken as the file.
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
    // Only bad usage returns before printing. A stopped calculation still prints its messages and
    // any rows, and then returns its status.
    if (status == CliBadUsage)
        return status;
    QTextStream out(stdout);
    if (json)
        out << QJsonDocument(ToJson(run)).toJson(QJsonDocument::Compact) << "\n";
    else
        PrintTable(out, run);
    return status;
}

// The formula is compiled and executed with toStderr set on its services. A FormulaError prints
// its message on stderr, and a SilentAbort prints nothing here; both return CliStopped.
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
