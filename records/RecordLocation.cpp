/*
 * Turns record locations to and from the text kept in the settings. Parse reads "sqlite:" paths
 * and PostgreSQL URIs and refuses any that hold a password; ToText writes the form Parse reads
 * back. ConfiguredRecordLocation reads the settings key and falls back to the default SQLite file
 * when the key is missing. Text that cannot be used becomes a location carrying the reason.
 * SetConfiguredRecordLocation writes the location and removes the key for the default.
 */
#include "records/RecordLocation.h"

#include "base/UserFolders.h"

#include <QDir>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QString kSettingKey = QStringLiteral("Records/Database");

// The desktop program and the command-line tool share one settings file and one default database, whatever
// name the running program has.
const QString kProgramFolder = QStringLiteral("corvane-elisa");

// Sets the reason only when the caller asked for one, and gives no location.
std::optional<RecordLocation> Refuse(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

std::optional<RecordLocation> ParsePostgres(const QString& text, QString* error)
{
    // StrictMode makes a malformed address invalid instead of patching it up.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return Refuse(error, QStringLiteral("not a valid database address: %1").arg(text));
    if (!url.password().isEmpty()) {
        return Refuse(error, QStringLiteral("the database address must not hold a password; put it in ~/.pgpass "
                                            "(or the file PGPASSFILE names) or in PGPASSWORD"));
    }
    RecordLocation location;
    location.engine = RecordLocation::Engine::Postgres;
    location.host = url.host();
    // With no port in the address, 5432 is used.
    location.port = url.port(5432);
    // The path without its leading slash: "/lab" gives "lab", while "/a/b" gives "a/b", which is
    // refused below.
    location.database = url.path().mid(1);
    location.user = url.userName();
    const QUrlQuery query(url);
    // The user and host query items override those in the authority. A host item can carry a
    // socket folder, which a URL host cannot hold.
    if (query.hasQueryItem(QStringLiteral("user")))
        location.user = query.queryItemValue(QStringLiteral("user"), QUrl::FullyDecoded);
    if (query.hasQueryItem(QStringLiteral("host")))
        location.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    if (query.hasQueryItem(QStringLiteral("password")))
        return Refuse(error, QStringLiteral("the database address must not hold a password"));
    if (location.database.isEmpty() || location.database.contains(u'/'))
        return Refuse(error, QStringLiteral("the database address names no database: %1").arg(text));
    return location;
}

} // namespace

RecordLocation RecordLocation::DefaultSqlite()
{
    RecordLocation location;
    const QString folder = DataFolder();
    // The folder is made here so the database file can be created in it.
    QDir().mkpath(folder);
    location.path = QDir(folder).filePath(QStringLiteral("records.sqlite"));
    return location;
}

std::optional<RecordLocation> RecordLocation::Parse(const QString& text, QString* error)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        RecordLocation location;
        location.path = trimmed.mid(7);
        if (location.path.startsWith(QLatin1String("//")))
            location.path = location.path.mid(2);
        if (location.path.isEmpty())
            return Refuse(error, QStringLiteral("the database address names no file: %1").arg(text));
        return location;
    }
    if (trimmed.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        trimmed.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return ParsePostgres(trimmed, error);
    return Refuse(error, QStringLiteral("a database address starts with sqlite: or postgresql:// (%1)").arg(text));
}

QString RecordLocation::ToText() const
{
    if (engine == Engine::Sqlite)
        return QStringLiteral("sqlite:") + path;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    const bool socketFolder = host.startsWith(u'/');
    // A socket folder is written as localhost in the URL's host, with the folder in the host query
    // item, which Parse reads back over the host.
    url.setHost(socketFolder || host.isEmpty() ? QStringLiteral("localhost") : host);
    url.setPort(port);
    url.setPath(u'/' + database);
    QUrlQuery query;
    if (!user.isEmpty())
        query.addQueryItem(QStringLiteral("user"), user);
    if (socketFolder)
        query.addQueryItem(QStringLiteral("host"), host);
    url.setQuery(query);
    return url.toString();
}

RecordLocation ConfiguredRecordLocation()
{
    // Organization and application are both the shared folder name, so both programs read one
    // settings file.
    const QSettings settings(kProgramFolder, kProgramFolder);
    const QVariant value = settings.value(kSettingKey);
    if (!value.isValid())
        return RecordLocation::DefaultSqlite();
    QString error;
    if (const std::optional<RecordLocation> location = RecordLocation::Parse(value.toString(), &error))
        return *location;
    // An unusable setting does not fall back to the default. The location carries the reason, so
    // opening it fails instead of recording elsewhere.
    RecordLocation refused;
    refused.unusableReason = QStringLiteral("the setting %1 in %2 cannot be used: %3. Correct it, or remove it to "
                                            "record into this user's own database.")
                                 .arg(kSettingKey, settings.fileName(), error);
    return refused;
}

void SetConfiguredRecordLocation(const RecordLocation& location)
{
    QSettings settings(kProgramFolder, kProgramFolder);
    // Matching the default path stores the default as no setting at all, so it keeps following
    // DataFolder.
    if (location.engine == RecordLocation::Engine::Sqlite && location.path == RecordLocation::DefaultSqlite().path)
        settings.remove(kSettingKey);
    else
        settings.setValue(kSettingKey, location.ToText());
}
