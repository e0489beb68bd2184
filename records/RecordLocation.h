#pragma once

#include <QString>

#include <optional>

// Where the experiment records live: an SQLite file on this PC, or a PostgreSQL database that several PCs share.
// A location never carries a password: libpq takes it from its password file (~/.pgpass or PGPASSFILE) or from
// PGPASSWORD, so it is never stored by this program.
struct RecordLocation
{
    enum class Engine { Sqlite, Postgres };

    Engine engine = Engine::Sqlite;
    QString path; // SQLite: the database file
    // PostgreSQL: an empty host uses libpq's default socket; a host starting with "/" is a socket folder.
    QString host;
    int port = 5432;
    QString database;
    QString user;
    // Set when the configured address cannot be used: opening the location then fails with this reason, so the
    // records never go anywhere the user did not choose.
    QString unusableReason;

    // The records database of this user: corvane-elisa/records.sqlite in the user's data folder
    // (~/.local/share on Linux).
    static RecordLocation DefaultSqlite();

    // "sqlite:PATH" or "postgresql://host[:port]/database?user=NAME[&host=/socket/folder]". Returns nothing and
    // sets error for any other text, and for a URI that holds a password.
    static std::optional<RecordLocation> Parse(const QString& text, QString* error);

    // The form Parse reads back; shown to the user and kept in the settings.
    QString ToText() const;
};

// The location the program records into: the one kept in the settings (key "Records/Database"), else, when there is
// no such setting, the default. A setting that cannot be used gives a location that refuses to open, saying why.
RecordLocation ConfiguredRecordLocation();
// Keeps the location in the settings; the default SQLite file is kept as no setting at all.
void SetConfiguredRecordLocation(const RecordLocation& location);
