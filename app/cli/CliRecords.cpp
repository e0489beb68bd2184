/*
 * Implements the records subcommands of the command-line tool: importing a folder, listing,
 * exporting sample rows, checking database integrity and purging deleted revisions, plus opening
 * the records database for them. RunRecordsCommand dispatches on the first argument and passes
 * anything it does not know to the audit commands. Each command opens the store through
 * OpenRecordsDatabase, which removes --db from the arguments, takes its own options and then
 * checks what is left. Usage errors and most store errors give CliBadUsage; work that completed
 * but found problems gives CliStopped.
 */
#include "app/cli/CliCommands.h"
#include "app/cli/CliSupport.h"
#include "records/AuditTrail.h"
#include "records/RecordExport.h"
#include "records/RecordImport.h"
#include "records/RecordStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

// The one day format for parsing --from and --to and for the test date column of the tab-separated
// listing.
const QString kDay = QStringLiteral("yyyy-MM-dd");

// NotCalculated breaks out of the switch to the shared return, so that return also covers any
// value outside the three cases.
QString ValidityText(Validity validity)
{
    switch (validity) {
    case Validity::Valid:
        return QStringLiteral("valid");
    case Validity::Invalid:
        return QStringLiteral("invalid");
    case Validity::NotCalculated:
        break;
    }
    return QStringLiteral("not calculated");
}

// Takes the list filters out of args: --from D, --to D (yyyy-MM-dd), --query TEXT.
bool TakeQuery(QStringList& args, RecordQuery& query, QString& error)
{
    QString from;
    QString to;
    if (!TakeValueOption(args, QStringLiteral("--from"), from, error) ||
        !TakeValueOption(args, QStringLiteral("--to"), to, error) ||
        !TakeValueOption(args, QStringLiteral("--query"), query.text, error))
        return false;
    // An empty text leaves the query's date as it was, meaning no bound; a text that does not
    // parse as yyyy-MM-dd sets error and fails.
    const auto day = [&error](const QString& text, QDate& date) {
        if (text.isEmpty())
            return true;
        date = QDate::fromString(text, kDay);
        if (!date.isValid())
            error = QStringLiteral("a date is written yyyy-MM-dd, not ") + text;
        return date.isValid();
    };
    // The bounds are checked in order, so a bad --from fails before --to is looked at and error
    // names the first bad date.
    return day(from, query.from) && day(to, query.to);
}

// Prints the error and returns CliBadUsage, so every failing path is a single return.
int Usage(const QString& error)
{
    QTextStream(stderr) << error << "\n";
    return CliBadUsage;
}

int Import(QStringList args)
{
    RecordStore store;
    QString error;
    // Write access because importing adds records; --db is removed before the remaining arguments
    // are counted as the one folder.
    if (!OpenRecordsDatabase(args, store, error, RecordAccess::Write))
        return Usage(error);
    if (args.size() != 1)
        return Usage(QStringLiteral("records import takes one folder"));
    // The summary is printed in full before any failure status is returned, so counts and
    // unreadable files are shown even when the store failed.
    const ImportSummary summary = RecordImporter(store).ImportFolder(args.first());
    QTextStream out(stdout);
    out << "files: " << summary.files << "\nimported: " << summary.imported
        << "\nalready present: " << summary.alreadyPresent << "\nunreadable: " << summary.problems.size() << "\n";
    for (const ImportProblem& problem : summary.problems)
        out << "  " << problem.file << ": " << problem.reason << "\n";
    out.flush();
    if (!summary.storeFailure.isEmpty())
        return Usage(summary.storeFailure);
    // Unreadable files do not stop the import of the others, but they make the exit status
    // CliStopped.
    return summary.problems.isEmpty() ? CliCompleted : CliStopped;
}

// Dates are written in ISO form here; validity uses the same words as the tab-separated listing.
QJsonObject ToJson(const ExperimentSummary& summary)
{
    const ExperimentFacts& facts = summary.facts;
    return QJsonObject{{"orderId", facts.orderId},
                       {"testDate", facts.testDate.toString(Qt::ISODate)},
                       {"productCode", facts.productCode},
                       {"kitName", facts.kitName},
                       {"kitBrand", facts.kitBrand},
                       {"kitLot", facts.kitLot},
                       {"testMethod", facts.testMethod},
                       {"tester", facts.tester},
                       {"reviewer", facts.reviewer},
                       {"sampleCount", facts.sampleCount},
                       {"sampleRepeats", facts.sampleRepeats},
                       {"positiveRepeats", facts.positiveRepeats},
                       {"negativeRepeats", facts.negativeRepeats},
                       {"blankRepeats", facts.blankRepeats},
                       {"validity", ValidityText(summary.validity)},
                       {"revision", summary.revision}};
}

int List(QStringList args)
{
    RecordStore store;
    RecordQuery query;
    QString error;
    // --json is removed before anything else so it is never taken for an unknown argument.
    const bool json = TakeFlag(args, QStringLiteral("--json"));
    if (!OpenRecordsDatabase(args, store, error, RecordAccess::Read) || !TakeQuery(args, query, error))
        return Usage(error);
    if (!args.isEmpty())
        return Usage(QStringLiteral("unknown argument: ") + args.first());
    const std::optional<QVector<ExperimentSummary>> found = store.Find(query);
    if (!found)
        return Usage(store.LastError());
    AuditTrail trail = store.Trail();
    // Signed states come from the audit trail keyed by order id; an order id without an entry is
    // shown as Draft.
    const std::optional<QHash<QString, ExperimentState>> states = trail.SignedStates();
    if (!states)
        return Usage(trail.LastError());
    const auto state = [&states](const ExperimentSummary& summary) {
        return ExperimentStateKey(states->value(summary.facts.orderId, ExperimentState::Draft));
    };
    QTextStream out(stdout);
    if (json) {
        QJsonArray rows;
        for (const ExperimentSummary& summary : *found) {
            QJsonObject row = ToJson(summary);
            row.insert("state", state(summary));
            rows.append(row);
        }
        // JSON output is one indented array with a state field added to each row, and no total
        // line follows it.
        out << QJsonDocument(rows).toJson(QJsonDocument::Indented);
        return CliCompleted;
    }
    // The text form writes tab-separated rows with fewer columns than the JSON form, then a total
    // line.
    for (const ExperimentSummary& summary : *found) {
        const ExperimentFacts& facts = summary.facts;
        out << facts.orderId << '\t' << facts.testDate.toString(kDay) << '\t' << facts.productCode << '\t'
            << facts.kitName << '\t' << facts.kitLot << '\t' << facts.tester << '\t' << facts.sampleCount << '\t'
            << ValidityText(summary.validity) << '\t' << state(summary) << "\n";
    }
    out << "total: " << found->size() << "\n";
    return CliCompleted;
}

int Export(QStringList args)
{
    RecordStore store;
    RecordQuery query;
    QString csv;
    QString xlsx;
    QString error;
    if (!TakeValueOption(args, QStringLiteral("--csv"), csv, error) ||
        !TakeValueOption(args, QStringLiteral("--xlsx"), xlsx, error) ||
        !OpenRecordsDatabase(args, store, error, RecordAccess::Read) || !TakeQuery(args, query, error))
        return Usage(error);
    // Exactly one of --csv and --xlsx must be given: both empty and both set are refused alike.
    if (csv.isEmpty() == xlsx.isEmpty())
        return Usage(QStringLiteral("records export takes either --csv FILE or --xlsx FILE"));
    if (!args.isEmpty())
        return Usage(QStringLiteral("unknown argument: ") + args.first());
    // An export reads much of the database: a damaged file is refused before anything is written from it.
    if (!store.Connection().QuickCheck())
        return Usage(store.LastError());
    // Progress goes to stderr, a line for each further percent, so that stdout keeps the one result line.
    int shownPercent = -1;
    // Holds the last done count the export reported, which is what the result line on stdout
    // shows.
    int exported = 0;
    const auto progress = [&shownPercent, &exported](int done, int total) {
        exported = done;
        // The qint64 product keeps done times 100 from overflowing int; a total of zero counts as
        // 100 percent. With a total of 300, done values 6, 7 and 8 all give 2, so at most one line
        // is printed among them.
        const int percent = total > 0 ? static_cast<int>(qint64(done) * 100 / total) : 100;
        if (percent == shownPercent)
            return;
        shownPercent = percent;
        QTextStream(stderr) << "records export: " << done << " of " << total << " experiments (" << percent << " %)\n";
    };
    // Whichever file name is set picks the format; the other name is empty.
    const bool written = csv.isEmpty()
                             ? ExportFoundSampleRows(store, query, SampleRowsFormat::Xlsx, xlsx, &error, progress)
                             : ExportFoundSampleRows(store, query, SampleRowsFormat::Csv, csv, &error, progress);
    if (!written)
        return Usage(error);
    QTextStream(stdout) << "experiments: " << exported << "\n";
    return CliCompleted;
}

int Check(QStringList args)
{
    RecordStore store;
    QString error;
    if (!OpenRecordsDatabase(args, store, error, RecordAccess::Read))
        return Usage(error);
    if (!args.isEmpty())
        return Usage(QStringLiteral("unknown argument: ") + args.first());
    // No list means the check itself could not run; an empty list means the database has no
    // problems.
    const std::optional<QStringList> problems = store.Connection().CheckIntegrity();
    if (!problems)
        return Usage(store.LastError());
    QTextStream out(stdout);
    if (problems->isEmpty()) {
        out << "records database " << store.Location().ToText() << ": no problems found\n";
        return CliCompleted;
    }
    out << "records database " << store.Location().ToText() << ": problems found\n";
    for (const QString& problem : *problems)
        out << "  " << problem << "\n";
    // Found problems give CliStopped: the check completed, so they are not a usage error.
    return CliStopped;
}

int Purge(QStringList args)
{
    RecordStore store;
    QString error;
    if (!OpenRecordsDatabase(args, store, error, RecordAccess::Write))
        return Usage(error);
    if (!args.isEmpty())
        return Usage(QStringLiteral("unknown argument: ") + args.first());
    // A failed purge is reported as CliStopped, unlike the store errors of the other commands,
    // which give CliBadUsage.
    const std::optional<int> removed = store.PurgeDeleted();
    if (!removed) {
        QTextStream(stderr) << store.LastError() << "\n";
        return CliStopped;
    }
    QTextStream(stdout) << "purged revisions: " << *removed << "\n";
    return CliCompleted;
}

} // namespace

// Removes --db ADDRESS from args; without it the configured location is used. A given address
// replaces the configured one, with Parse given error to fill. When neither yields a location, or
// the store cannot be opened, the function returns false.
bool OpenRecordsDatabase(QStringList& args, RecordStore& store, QString& error, RecordAccess access)
{
    QString address;
    if (!TakeValueOption(args, QStringLiteral("--db"), address, error))
        return false;
    std::optional<RecordLocation> location = ConfiguredRecordLocation();
    if (!address.isEmpty())
        location = RecordLocation::Parse(address, &error);
    if (!location)
        return false;
    if (!store.Open(*location, access)) {
        error = store.LastError();
        return false;
    }
    return true;
}

int RunRecordsCommand(const QStringList& args)
{
    // value(0) is empty when no arguments are given, which falls through to the usage message.
    const QString action = args.value(0);
    if (action == QLatin1String("import"))
        return Import(args.mid(1));
    if (action == QLatin1String("list"))
        return List(args.mid(1));
    if (action == QLatin1String("export"))
        return Export(args.mid(1));
    if (action == QLatin1String("purge"))
        return Purge(args.mid(1));
    if (action == QLatin1String("check"))
        return Check(args.mid(1));
    // A negative value from the audit commands means they do not know the action; zero or more is
    // their exit status.
    const int audited = RunRecordsAuditCommand(action, args.mid(1));
    if (audited >= 0)
        return audited;
    return Usage(QStringLiteral("records takes import, list, export, check, history, sign, verify, setup-roles, "
                                "allow-self-release or purge"));
}
