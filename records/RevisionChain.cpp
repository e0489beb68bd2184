/*
 * Computes SHA-256 hashes that tie stored experiment revisions and audit entries together.
 * HashedColumns picks a row's hashed columns: it lowercases the names, drops the skip list and
 * sorts by name, so the hash does not depend on the order a SELECT returns columns. ContentHasher
 * starts with a version tag, then adds rows column by column. From kTypedContentVersion onward it
 * also hashes each value's kind and includes NULLs. Before that, it hashes only non-empty values.
 * ContentHashOf reads one experiment row and its result rows in row_index order through one
 * hasher. EntryHash hashes the fields of an audit entry, and ChainHash joins an entry hash with
 * the store's previous hash.
 */
#include "records/RevisionChain.h"

#include "records/RecordColumns.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>

namespace {

// Bumped if the way of hashing ever changes, so old and new hashes can never be mistaken for each other.
constexpr char kContentTag[] = "corvane-revision-1";
// Typed hashing begins with a different tag than text hashing, so the same bytes can never hash
// alike under both schemes.
constexpr char kTypedContentTag[] = "corvane-revision-3";
constexpr char kEntryTag[] = "corvane-audit-entry-1";
constexpr char kChainTag[] = "corvane-audit-chain-1";

// Each field as name, length and bytes: no text can pass for two fields or for another field's name.
void AddField(QCryptographicHash& hash, const QByteArray& name, const QByteArray& value)
{
    hash.addData(name);
    // For name "reason" and value "ab", the hash receives "reason", then ":2:", then "ab".
    hash.addData(QByteArray::number(value.size()).prepend(':').append(':'));
    hash.addData(value);
}

// The kind of a value as the typed hash takes it: the same whichever engine or driver gave it.
char KindOf(const QVariant& value)
{
    // NULL gets its own kind, 'N', so a NULL and an empty text differ in the typed hash.
    if (value.isNull())
        return 'N';
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return 'R';
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        // Booleans share the integer kind with every integer width.
        return 'I';
    case QMetaType::QByteArray:
        return 'B';
    default:
        // Strings, dates and every other type count as text.
        return 'T';
    }
}

QByteArray ValueBytes(const QVariant& value)
{
    // NULL gives no bytes. Only the typed hash still records it, through its kind.
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits give every double back exactly, whatever engine stored it.
        return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return value.toByteArray();
    default:
        // Any other type, integers and dates included, is hashed as its UTF-8 string form.
        return value.toString().toUtf8();
    }
}

// The columns of a table a content hash leaves out: its row keys and list flags. Columns the table does not know
// (added by a newer program) are hashed.
// Revisions hashed by the texts their result rows showed leave out the columns added since.
template <typename Row> QStringList Unhashed(const RecordColumns::Table<Row>& table, int contentVersion)
{
    // All columns minus the hashed ones are the ones to skip. A column missing from the table
    // description is in neither list, so it stays hashed.
    QStringList names = RecordColumns::Names(table, RecordColumns::Pick::All);
    for (const QString& hashed : RecordColumns::Names(table, RecordColumns::Pick::Hashed))
        names.removeOne(hashed);
    if (contentVersion == RecordColumns::kTextsContentVersion)
        names << RecordColumns::Names(table, RecordColumns::Pick::AddedLater, RecordColumns::kValuesSchemaVersion - 1);
    return names;
}

QString Hex(const QCryptographicHash& hash)
{
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

namespace RevisionChain {

// Takes the names in record order, so each position matches the index query.value uses, then
// builds through the name-list constructor.
HashedColumns::HashedColumns(const QSqlRecord& record, const QStringList& skip)
{
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    *this = HashedColumns(names, skip);
}

HashedColumns::HashedColumns(const QStringList& names, const QStringList& skip)
{
    for (int i = 0; i < names.size(); ++i) {
        // Names are lowercased before being checked against skip, so a skip entry matches only
        // when it is written in lowercase.
        const QString name = names.at(i).toLower();
        if (!skip.contains(name))
            m_columns.append({name.toUtf8(), i});
    }
    // Sorting by name makes the hash independent of the database's column order. Each entry keeps
    // its original position for reading the value.
    std::sort(m_columns.begin(), m_columns.end());
}

HashedColumns HashedColumns::OfExperiment(const QSqlRecord& record, int contentVersion)
{
    return HashedColumns(record, Unhashed(RecordColumns::Experiments(), contentVersion));
}

HashedColumns HashedColumns::OfResultRow(const QSqlRecord& record, int contentVersion)
{
    return HashedColumns(record, Unhashed(RecordColumns::ResultRows(), contentVersion));
}

HashedColumns HashedColumns::OfExperiment(const QStringList& names, int contentVersion)
{
    return HashedColumns(names, Unhashed(RecordColumns::Experiments(), contentVersion));
}

HashedColumns HashedColumns::OfResultRow(const QStringList& names, int contentVersion)
{
    return HashedColumns(names, Unhashed(RecordColumns::ResultRows(), contentVersion));
}

ContentHasher::ContentHasher(int contentVersion)
    : m_hash(QCryptographicHash::Sha256), m_typed(contentVersion >= RecordColumns::kTypedContentVersion)
{
    // The tag is hashed first, so hashes from the two schemes differ even for identical rows.
    m_hash.addData(QByteArrayView(m_typed ? kTypedContentTag : kContentTag));
}

void ContentHasher::Add(const QByteArray& name, const QVariant& value)
{
    const QByteArray bytes = ValueBytes(value);
    if (m_typed) {
        // Name, kind, length and bytes of every column, NULL included.
        m_hash.addData(name);
        // For a NULL column "note" in the typed hash, the bytes are "note", ":N", ":0:" and
        // nothing more.
        m_hash.addData(QByteArray(1, ':') + KindOf(value));
        m_hash.addData(QByteArray::number(bytes.size()).prepend(':').append(':'));
        m_hash.addData(bytes);
    } else if (!bytes.isEmpty()) {
        AddField(m_hash, name, bytes);
    }
}

void ContentHasher::AddRow(const QSqlQuery& query, const HashedColumns& columns)
{
    for (const auto& [name, position] : columns.m_columns)
        Add(name, query.value(position));
    // A newline ends each row, so column values cannot run from one row into the next.
    m_hash.addData(QByteArrayView("\n"));
}

void ContentHasher::AddRow(const QVariantList& values, const HashedColumns& columns)
{
    // The values list must be at least as long as the names the columns were built from, because
    // positions index it directly.
    for (const auto& [name, position] : columns.m_columns)
        Add(name, values.at(position));
    m_hash.addData(QByteArrayView("\n"));
}

QString ContentHasher::Finish()
{
    return Hex(m_hash);
}

// error must point to a string; it is written on either read failure.
std::optional<QString> ContentHashOf(QSqlDatabase& db, qint64 experimentId, QString* error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT * FROM experiments WHERE id = ?"));
    query.addBindValue(experimentId);
    if (!query.exec() || !query.next()) {
        *error = QStringLiteral("cannot read revision %1 back: %2").arg(experimentId).arg(query.lastError().text());
        return std::nullopt;
    }
    const int versionColumn = query.record().indexOf(QStringLiteral("content_version"));
    // A table with no content_version column is treated like a NULL version, which means the text
    // version.
    const int version = ContentVersionOf(versionColumn < 0 ? QVariant() : query.value(versionColumn));
    ContentHasher hasher(version);
    hasher.AddRow(query, HashedColumns::OfExperiment(query.record(), version));
    // The first query is finished before the same object is prepared again.
    query.finish();
    // Ordering by row_index fixes the order the result rows are hashed in.
    query.prepare(QStringLiteral("SELECT * FROM result_rows WHERE experiment_id = ? ORDER BY row_index"));
    query.addBindValue(experimentId);
    if (!query.exec()) {
        *error = QStringLiteral("cannot read the results of revision %1 back: %2")
                     .arg(experimentId)
                     .arg(query.lastError().text());
        return std::nullopt;
    }
    // Columns are taken once from the result's record, so an experiment with no result rows hashes
    // only its experiment row.
    const HashedColumns rowColumns = HashedColumns::OfResultRow(query.record(), version);
    while (query.next())
        hasher.AddRow(query, rowColumns);
    return hasher.Finish();
}

int ContentVersionOf(const QVariant& stored)
{
    // A NULL stored version means the revision was written before versions were stored, so it is
    // hashed as texts.
    return stored.isNull() ? RecordColumns::kTextsContentVersion : stored.toInt();
}

QString EntryHash(const AuditEntry& entry)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(kEntryTag));
    // Every field is hashed in this fixed order under a fixed name. An absent meaning is hashed as
    // empty text.
    const std::pair<const char*, QString> fields[] = {
        {"order_id", entry.orderId},
        {"experiment_id", QString::number(entry.experimentId)},
        {"revision", QString::number(entry.revision)},
        {"kind", RevisionKindKey(entry.kind)},
        {"acting_user", entry.user.login},
        {"user_name", entry.user.fullName},
        {"recorded_at", entry.recordedAt},
        {"reason", entry.reason},
        {"meaning", entry.meaning ? SignatureMeaningKey(*entry.meaning) : QString()},
        {"identity_check", entry.identityCheck},
        {"content_hash", entry.contentHash},
        {"previous_hash", entry.previousHash},
    };
    for (const auto& [name, value] : fields)
        AddField(hash, name, value.toUtf8());
    return Hex(hash);
}

QString ChainHash(const QString& entryHash, const QString& storePrevious)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(kChainTag));
    // Both inputs are hex text, so Latin-1 encodes them without loss.
    AddField(hash, "hash", entryHash.toLatin1());
    AddField(hash, "store_previous", storePrevious.toLatin1());
    return Hex(hash);
}

} // namespace RevisionChain
