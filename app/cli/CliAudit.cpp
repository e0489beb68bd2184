// The audit trail from the command line: an experiment's history, signing, the check of every hash, the lab's
// roles and the self-release setting.
#include "app/cli/CliCommands.h"
#include "app/cli/CliSupport.h"
#include "records/AuditSchema.h"
#include "records/AuditTrail.h"
#include "records/LabRoles.h"
#include "records/RecordStore.h"
#include "records/Signature.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>

#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

// Reports a malformed invocation on stderr and returns the bad-usage exit code.
int Usage(const QString& error)
{
    QTextStream(stderr) << error << "\n";
    return CliBadUsage;
}

// Same output as Usage, but returns CliStopped; used when the command was well formed and the
// records layer said no.
int Refused(const QString& error)
{
    QTextStream(stderr) << error << "\n";
    return CliStopped;
}

// Anything that is not an array is printed through toObject, so a scalar would come out as an
// empty object.
void PrintJson(const QJsonValue& value)
{
    QTextStream(stdout) << (value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject()))
                               .toJson(QJsonDocument::Indented);
}

// Local time as the person at the bench reads it.
QString LocalTime(const AuditEntry& entry)
{
    return entry.RecordedAt().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QJsonObject ToJson(const AuditEntry& entry)
{
    // reason appears only when non-empty, and meaning with identityCheck only on entries that
    // carry a meaning.
    QJsonObject object{{"entry", entry.id},        {"kind", RevisionKindKey(entry.kind)}, {"revision", entry.revision},
                       {"user", entry.user.login}, {"userName", entry.user.fullName},     {"time", entry.recordedAt},
                       {"hash", entry.hash},       {"fingerprint", entry.Fingerprint()}};
    if (!entry.reason.isEmpty())
        object.insert("reason", entry.reason);
    if (entry.meaning) {
        object.insert("meaning", SignatureMeaningKey(*entry.meaning));
        object.insert("identityCheck", entry.identityCheck);
    }
    return object;
}

// Reads the password for a signature: without echo from a terminal, else the first line of standard input (for
// scripts that take it from a password manager). Never from the command line, where other users could see it.
QString ReadPassword(const QString& role)
{
    std::string line;
    // Echo is switched off and a prompt shown only on a terminal; piped input is read as is.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        QTextStream(stderr) << "Password of " << (role.isEmpty() ? QStringLiteral("the database role") : role)
                            << " to sign: " << Qt::flush;
        // The saved settings are restored after the read, so the terminal echoes again even when
        // the read hits end of input.
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    // std::getline drops the newline; at end of input with nothing read, the line is left empty.
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        QTextStream(stderr) << "\n";
    }
    QString password = QString::fromStdString(line);
    // Overwrites the std::string's characters once they are copied; the returned QString still
    // holds the password.
    std::fill(line.begin(), line.end(), '\0');
    return password;
}

int History(QStringList args)
{
    RecordStore store;
    QString error;
    // Flags and options are taken out of args before the database is opened, so only the order ID
    // should remain afterwards.
    const bool json = TakeFlag(args, QStringLiteral("--json"));
    if (!OpenRecordsDatabase(args, store, error, RecordAccess::Read))
        return Usage(error);
    if (args.size() != 1)
        return Usage(QStringLiteral("records history takes one order ID"));
    const QString orderId = args.first();
    AuditTrail trail = store.Trail();
    // Status is asked first: no status with an empty LastError means the experiment does not
    // exist; any other failure passes on the store's message.
    const std::optional<ExperimentStatus> status = trail.Status(orderId);
    if (!status)
        return Refused(trail.LastError().isEmpty()
                           ? QStringLiteral("there is no experiment %1 in the records").arg(orderId)
                           : trail.LastError());
    // History is fetched separately and can still fail after Status succeeded; its error is passed
    // on as is.
    const std::optional<QVector<HistoryItem>> history = trail.History(orderId);
    if (!history)
        return Refused(trail.LastError());
    // JSON mode nests each entry's field changes under "changes" and leaves the key out when there
    // are none.
    if (json) {
        QJsonArray entries;
        for (const HistoryItem& item : *history) {
            QJsonObject object = ToJson(item.entry);
            QJsonArray changes;
            for (const FieldChange& change : item.changes)
                changes.append(QJsonObject{{"field", change.key}, {"before", change.before}, {"after", change.after}});
            if (!changes.isEmpty())
                object.insert("changes", changes);
            entries.append(object);
        }
        PrintJson(QJsonObject{{"orderId", orderId},
                              {"state", ExperimentStateKey(status->state)},
                              {"revision", status->revision},
                              {"fingerprint", status->Fingerprint()},
                              {"deleted", status->deleted},
                              {"entries", entries}});
        return CliCompleted;
    }
    QTextStream out(stdout);
    // Text mode prints one header line, then one tab-separated line per entry with its field
    // changes indented beneath it.
    out << orderId << ": " << ExperimentStateKey(status->state) << ", revision " << status->revision << ", fingerprint "
        << status->Fingerprint() << (status->deleted ? ", deleted" : "") << "\n";
    for (const HistoryItem& item : *history) {
        const AuditEntry& entry = item.entry;
        out << LocalTime(entry) << '\t' << RevisionKindKey(entry.kind);
        if (entry.meaning)
            out << ' ' << SignatureMeaningKey(*entry.meaning) << " (" << entry.identityCheck << ')';
        out << '\t' << entry.user.DisplayName() << "\trevision " << entry.revision << '\t' << entry.Fingerprint();
        if (!entry.reason.isEmpty())
            out << "\treason: " << entry.reason;
        out << "\n";
        for (const FieldChange& change : item.changes)
            out << "    " << change.key << ": " << change.before << " -> " << change.after << "\n";
    }
    return CliCompleted;
}

int Sign(QStringList args)
{
    RecordStore store;
    QString error;
    QString meaningKey;
    const bool json = TakeFlag(args, QStringLiteral("--json"));
    if (!TakeValueOption(args, QStringLiteral("--meaning"), meaningKey, error) ||
        !OpenRecordsDatabase(args, store, error, RecordAccess::Write))
        return Usage(error);
    // Only a key that SignatureMeaningFromKey recognises gets past here; the message names
    // reviewed and released.
    const std::optional<SignatureMeaning> meaning = SignatureMeaningFromKey(meaningKey);
    if (!meaning)
        return Usage(QStringLiteral("records sign takes --meaning reviewed or --meaning released"));
    if (args.size() != 1)
        return Usage(QStringLiteral("records sign takes one order ID"));
    // The password stays empty unless the store is PostgreSQL, where it is read for the
    // connection's user from the terminal or standard input.
    SignRequest request{args.first(), *meaning, {}};
    if (store.Location().engine == RecordLocation::Engine::Postgres)
        request.password = ReadPassword(store.Location().user);
    const std::optional<AuditEntry> signature = SignExperiment(store, request, &error);
    if (!signature)
        return Refused(error);
    if (json) {
        PrintJson(ToJson(*signature));
        return CliCompleted;
    }
    QTextStream(stdout) << SignatureLine(*signature) << ", fingerprint " << signature->Fingerprint() << "\n";
    return CliCompleted;
}

int Verify(QStringList args)
{
    RecordStore store;
    QString error;
    const bool json = TakeFlag(args, QStringLiteral("--json"));
    QString head;
    if (!TakeValueOption(args, QStringLiteral("--head"), head, error))
        return Usage(error);
    // The pattern is compiled once; 12 to 64 hex digits of either case pass, and the head is
    // printed lower-cased.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{12,64}$"));
    if (!head.isEmpty() && !hex.match(head).hasMatch())
        return Usage(
            QStringLiteral("--head takes the fingerprint a report prints: 12 to 64 hex digits, not %1").arg(head));
    // The head is checked before the database is opened, so a malformed fingerprint fails without
    // touching the store.
    if (!OpenRecordsDatabase(args, store, error, RecordAccess::Read))
        return Usage(error);
    if (!args.isEmpty())
        return Usage(QStringLiteral("unknown argument: ") + args.first());
    AuditTrail trail = store.Trail();
    const std::optional<VerifyReport> report = trail.Verify();
    if (!report)
        return Usage(trail.LastError());
    // Three states: unset when no --head was given; set but empty when the lookup ran and found no
    // entry with that fingerprint; set and holding the entry when found. A failed lookup returns
    // before it is set.
    std::optional<std::optional<AuditEntry>> headEntry;
    if (!head.isEmpty()) {
        headEntry = trail.EntryWithFingerprint(head);
        if (!headEntry)
            return Usage(trail.LastError());
    }
    // True when no head was asked for, so only a requested head that is absent counts against the
    // result.
    const bool headHeld = !headEntry || headEntry->has_value();
    if (json) {
        QJsonArray problems;
        for (const ChainProblem& problem : report->problems) {
            problems.append(QJsonObject{{"orderId", problem.orderId},
                                        {"revision", problem.revision},
                                        {"entry", problem.entryId},
                                        {"problem", problem.what}});
        }
        QJsonObject object{{"intact", report->Intact()},
                           {"revisions", report->experiments},
                           {"entries", report->entries},
                           {"problems", problems}};
        // The head object appears only when --head was given, and its entry only when it was
        // found.
        if (headEntry) {
            QJsonObject held{{"fingerprint", head.toLower()}, {"present", headHeld}};
            if (headHeld)
                held.insert("entry", ToJson(**headEntry));
            object.insert("head", held);
        }
        PrintJson(object);
    } else {
        QTextStream out(stdout);
        out << "revisions: " << report->experiments << "\nentries: " << report->entries << "\n";
        for (const ChainProblem& problem : report->problems)
            out << problem.orderId << " revision " << problem.revision << ": " << problem.what << "\n";
        // Text mode reports a found head with its entry and a missing one as not in this store;
        // nothing is printed for a head not asked for.
        if (headEntry && headHeld) {
            const AuditEntry& entry = **headEntry;
            out << "head " << head.toLower() << ": present (entry " << entry.id << ", " << RevisionKindKey(entry.kind)
                << ", experiment " << entry.orderId << " revision " << entry.revision << ")\n";
        } else if (headEntry) {
            out << "head " << head.toLower()
                << ": NOT IN THIS STORE (the trail was cut back or this is another store)\n";
        }
        out << (report->Intact() ? "intact" : "NOT INTACT") << "\n";
    }
    // Success needs an intact chain and, if one was asked for, the head present; for example, an
    // intact store that lacks the given head still returns CliStopped.
    return report->Intact() && headHeld ? CliCompleted : CliStopped;
}

// Takes every "--NAME ROLE" (repeated, or ROLE,ROLE) out of args.
bool TakeRoles(QStringList& args, const QString& option, QStringList& roles, QString& error)
{
    // Each pass takes one occurrence, and a value such as a,,b adds a and b with empty parts
    // skipped; the loop ends at the first empty value.
    for (;;) {
        QString value;
        if (!TakeValueOption(args, option, value, error))
            return false;
        if (value.isEmpty())
            return true;
        roles << value.split(u',', Qt::SkipEmptyParts);
    }
}

int SetupRoles(QStringList args)
{
    RecordStore store;
    QString error;
    LabRoleMembers members;
    const bool json = TakeFlag(args, QStringLiteral("--json"));
    // The bare --db token is required before anything is parsed, so roles are set up only on a
    // database named on the command line.
    if (!args.contains(QStringLiteral("--db")))
        return Usage(QStringLiteral("records setup-roles needs --db postgresql://..."));
    if (!TakeRoles(args, QStringLiteral("--technician"), members.technicians, error) ||
        !TakeRoles(args, QStringLiteral("--reviewer"), members.reviewers, error) ||
        !TakeRoles(args, QStringLiteral("--admin"), members.admins, error) ||
        !OpenRecordsDatabase(args, store, error, RecordAccess::Write))
        return Usage(error);
    // A leftover argument stops the command before SetUpLabRoles changes anything.
    if (!args.isEmpty())
        return Usage(QStringLiteral("unknown argument: ") + args.first());
    if (!SetUpLabRoles(store, members, &error))
        return Refused(error);
    // The listed roles are the three fixed group names from AuditSchema, not the members given.
    const QStringList groups = {QLatin1String(AuditSchema::kTechnicianRole), QLatin1String(AuditSchema::kReviewerRole),
                                QLatin1String(AuditSchema::kAdminRole)};
    if (json) {
        PrintJson(QJsonObject{{"roles", QJsonArray::fromStringList(groups)},
                              {"technicians", QJsonArray::fromStringList(members.technicians)},
                              {"reviewers", QJsonArray::fromStringList(members.reviewers)},
                              {"admins", QJsonArray::fromStringList(members.admins)}});
        return CliCompleted;
    }
    QTextStream(stdout) << "roles: " << groups.join(QStringLiteral(", ")) << "\n";
    return CliCompleted;
}

int AllowSelfRelease(QStringList args)
{
    RecordStore store;
    QString error;
    const bool json = TakeFlag(args, QStringLiteral("--json"));
    if (!OpenRecordsDatabase(args, store, error, RecordAccess::Write))
        return Usage(error);
    // Accepts nothing, yes or no; anything else, or more than one argument, is bad usage.
    if (args.size() > 1 ||
        (args.size() == 1 && args.first() != QLatin1String("yes") && args.first() != QLatin1String("no")))
        return Usage(QStringLiteral("records allow-self-release takes yes or no (or nothing, to show the setting)"));
    if (args.size() == 1 && !SetSelfReleaseAllowed(store, args.first() == QLatin1String("yes"), &error))
        return Refused(error);
    // The setting is read back after any change, so the output shows what the store now holds.
    const std::optional<bool> allowed = SelfReleaseAllowed(store, &error);
    if (!allowed)
        return Refused(error);
    if (json)
        PrintJson(QJsonObject{{"selfRelease", *allowed}});
    else
        QTextStream(stdout) << "self-release: " << (*allowed ? "yes" : "no") << "\n";
    return CliCompleted;
}

} // namespace

// Dispatches by action name; the returned value is the command's exit code.
int RunRecordsAuditCommand(const QString& action, const QStringList& args)
{
    if (action == QLatin1String("history"))
        return History(args);
    if (action == QLatin1String("sign"))
        return Sign(args);
    if (action == QLatin1String("verify"))
        return Verify(args);
    if (action == QLatin1String("setup-roles"))
        return SetupRoles(args);
    if (action == QLatin1String("allow-self-release"))
        return AllowSelfRelease(args);
    // -1 tells the caller the action is none of the five handled here.
    return -1;
}
