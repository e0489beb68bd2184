#pragma once

#include "records/AuditEntry.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QString>

#include <optional>

class QSqlRecord;

// The SHA-256 hashes of the audit trail, as lower-case hex.
//
// A content revision's hash covers its stored row and result rows as the database gives them back: every column by
// name, in name order, except the row ids and the two list flags. NULLs and empty texts count as absent, so a column
// added later with no value leaves the hashes of older revisions as they were. An entry's hash covers its own fields,
// its content hash and the hash of the experiment's previous entry; its chain hash covers that and the chain hash of
// the store's previous entry.
namespace RevisionChain {

class ContentHasher final
{
public:
    ContentHasher();
    void AddExperiment(const QSqlRecord& experiment);
    void AddResultRow(const QSqlRecord& row);
    QString Finish();

private:
    QCryptographicHash m_hash;
};

// Reads a content revision back from the database (inside the caller's transaction, so a revision just inserted is
// seen) and hashes it. Nothing, with error set, when it cannot be read.
std::optional<QString> ContentHashOf(QSqlDatabase& db, qint64 experimentId, QString* error);

QString EntryHash(const AuditEntry& entry);
QString ChainHash(const QString& entryHash, const QString& storePrevious);

} // namespace RevisionChain
