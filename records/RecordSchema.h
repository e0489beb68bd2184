#pragma once

#include "records/RecordLocation.h"

#include <QStringList>
#include <QVector>

// The versioned schema of the records database. Migration i (counted from 1) brings a database from version i - 1
// to version i; each is a list of statements run in one transaction, after the columns the tables' lists
// (RecordColumns) say version i added are added to the tables that lack them. Released migrations are never
// changed: a change of the schema is a new migration at the end.
namespace RecordSchema {

QVector<QStringList> Migrations(RecordLocation::Engine engine);
// The version that added the audit trail: bringing a database to it also gives its older revisions their entries.
constexpr int kAuditTrailVersion = 2;
// The version that indexes the search text. Bringing a database to it also runs SearchIndex(), which may not be
// possible everywhere (an SQLite without FTS5's trigram tokenizer, a server where the owner may not add pg_trgm):
// there the database reaches the version without the index, and searches find the same rows more slowly.
constexpr int kSearchIndexVersion = 4;
QStringList SearchIndex(RecordLocation::Engine engine);
// The SQLite table of the search text's trigrams (rowid: the revision's row), present when SearchIndex() was made.
inline constexpr char kSearchTable[] = "experiments_search";
inline int LatestVersion(RecordLocation::Engine engine)
{
    return static_cast<int>(Migrations(engine).size());
}

} // namespace RecordSchema
