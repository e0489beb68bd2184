#pragma once

#include "records/RecordLocation.h"

#include <QStringList>
#include <QVector>

// The versioned schema of the records database. Migration i (counted from 1) brings a database from version i - 1
// to version i; each is a list of statements run in one transaction. Released migrations are never changed: a
// change of the schema is a new migration at the end.
namespace RecordSchema {

QVector<QStringList> Migrations(RecordLocation::Engine engine);
// The version that added the audit trail: bringing a database to it also gives its older revisions their entries.
constexpr int kAuditTrailVersion = 2;
inline int LatestVersion(RecordLocation::Engine engine)
{
    return static_cast<int>(Migrations(engine).size());
}

} // namespace RecordSchema
