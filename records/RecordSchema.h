#pragma once

#include "records/RecordLocation.h"

#include <QStringList>
#include <QVector>

// The versioned schema of the records database. Migration i (counted from 1) brings a database from version i - 1
// to version i; each is a list of statements run in one transaction. Released migrations are never changed: a
// change of the schema is a new migration at the end.
namespace RecordSchema {

QVector<QStringList> Migrations(RecordLocation::Engine engine);
inline int LatestVersion(RecordLocation::Engine engine)
{
    return static_cast<int>(Migrations(engine).size());
}

} // namespace RecordSchema
