#pragma once

#include "records/AuditEntry.h"
#include "records/RecordColumns.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class QSqlQuery;
class QSqlRecord;

// The SHA-256 hashes of the audit trail, as lower-case hex.
//
// A content revision's hash covers its stored row and result rows as the database gives them back: every column by
// name, in name order, except the row ids and the two list flags. Up to content version 2 NULLs and empty texts count
// as absent (a column added later with no value left the hashes of older revisions as they were); from version 3 each
// value is hashed with its kind (NULL, whole number, real number, text, bytes) and length. Revisions recorded before
// result rows were kept as values (content version 1) are hashed without the columns added since, by the texts their
// rows showed; later ones (version 2) by every column. An entry's hash covers its own fields, its content hash and the
// hash of the experiment's previous entry; its chain hash covers that and the chain hash of the store's previous entry.
namespace RevisionChain {

// The columns of a query's rows in the order a hash takes them, worked out once per query: by name, leaving out the
// ones named in skip.
class HashedColumns final
{
public:
    HashedColumns(const QSqlRecord& record, const QStringList& skip);
    // The same for values given in the order of names, as they are written.
    HashedColumns(const QStringList& names, const QStringList& skip);
    // The columns of a revision's row and of a result row, as a revision of the content version is hashed.
    static HashedColumns OfExperiment(const QSqlRecord& record, int contentVersion);
    static HashedColumns OfResultRow(const QSqlRecord& record, int contentVersion);
    static HashedColumns OfExperiment(const QStringList& names, int contentVersion);
    static HashedColumns OfResultRow(const QStringList& names, int contentVersion);

private:
    friend class ContentHasher;
    QVector<std::pair<QByteArray, int>> m_columns; // name and position, sorted by name
};

class ContentHasher final
{
public:
    // A hasher of a content version's rule; by default the version this program writes.
    explicit ContentHasher(int contentVersion = RecordColumns::kTypedContentVersion);
    // Adds the row the query stands on: first the revision's, then its result rows in order.
    void AddRow(const QSqlQuery& query, const HashedColumns& columns);
    // Adds a row from the values written into its columns, where the database is known to give each back as it
    // was written (texts, whole numbers, finite doubles): the same hash as reading the row back gives.
    void AddRow(const QVariantList& values, const HashedColumns& columns);
    QString Finish();

private:
    void Add(const QByteArray& name, const QVariant& value);

    QCryptographicHash m_hash;
    bool m_typed;
};

// The content version of a revision from its stored content_version (NULL, or no such column: the first).
int ContentVersionOf(const QVariant& stored);

// Reads a content revision back from the database (inside the caller's transaction, so a revision just inserted is
// seen) and hashes it. Nothing, with error set, when it cannot be read.
std::optional<QString> ContentHashOf(QSqlDatabase& db, qint64 experimentId, QString* error);

QString EntryHash(const AuditEntry& entry);
QString ChainHash(const QString& entryHash, const QString& storePrevious);

} // namespace RevisionChain
