#include "records/RevisionChain.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>

namespace {

// Bumped if the way of hashing ever changes, so old and new hashes can never be mistaken for each other.
constexpr char kContentTag[] = "corvane-revision-1";
constexpr char kEntryTag[] = "corvane-audit-entry-1";
constexpr char kChainTag[] = "corvane-audit-chain-1";

// Each field as name, length and bytes: no text can pass for two fields or for another field's name.
void AddField(QCryptographicHash& hash, const QByteArray& name, const QByteArray& value)
{
    hash.addData(name);
    hash.addData(QByteArray::number(value.size()).prepend(':').append(':'));
    hash.addData(value);
}

QByteArray ValueBytes(const QVariant& value)
{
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
        return value.toString().toUtf8();
    }
}

QString Hex(const QCryptographicHash& hash)
{
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

namespace RevisionChain {

HashedColumns::HashedColumns(const QSqlRecord& record, std::initializer_list<const char*> skip)
{
    for (int i = 0; i < record.count(); ++i) {
        const QByteArray name = record.fieldName(i).toLower().toUtf8();
        if (std::none_of(skip.begin(), skip.end(), [&name](const char* column) { return name == column; }))
            m_columns.append({name, i});
    }
    std::sort(m_columns.begin(), m_columns.end());
}

HashedColumns::HashedColumns(const QStringList& names, std::initializer_list<const char*> skip)
{
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray name = names.at(i).toLower().toUtf8();
        if (std::none_of(skip.begin(), skip.end(), [&name](const char* column) { return name == column; }))
            m_columns.append({name, i});
    }
    std::sort(m_columns.begin(), m_columns.end());
}

HashedColumns HashedColumns::OfExperiment(const QSqlRecord& record)
{
    return HashedColumns(record, {"id", "is_latest", "deleted"});
}

HashedColumns HashedColumns::OfResultRow(const QSqlRecord& record)
{
    return HashedColumns(record, {"experiment_id"});
}

HashedColumns HashedColumns::OfExperiment(const QStringList& names)
{
    return HashedColumns(names, {"id", "is_latest", "deleted"});
}

HashedColumns HashedColumns::OfResultRow(const QStringList& names)
{
    return HashedColumns(names, {"experiment_id"});
}

ContentHasher::ContentHasher() : m_hash(QCryptographicHash::Sha256)
{
    m_hash.addData(QByteArrayView(kContentTag));
}

void ContentHasher::AddRow(const QSqlQuery& query, const HashedColumns& columns)
{
    for (const auto& [name, position] : columns.m_columns) {
        const QByteArray value = ValueBytes(query.value(position));
        if (!value.isEmpty())
            AddField(m_hash, name, value);
    }
    m_hash.addData(QByteArrayView("\n"));
}

void ContentHasher::AddRow(const QVariantList& values, const HashedColumns& columns)
{
    for (const auto& [name, position] : columns.m_columns) {
        const QByteArray value = ValueBytes(values.at(position));
        if (!value.isEmpty())
            AddField(m_hash, name, value);
    }
    m_hash.addData(QByteArrayView("\n"));
}

QString ContentHasher::Finish()
{
    return Hex(m_hash);
}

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
    ContentHasher hasher;
    hasher.AddRow(query, HashedColumns::OfExperiment(query.record()));
    query.finish();
    query.prepare(QStringLiteral("SELECT * FROM result_rows WHERE experiment_id = ? ORDER BY row_index"));
    query.addBindValue(experimentId);
    if (!query.exec()) {
        *error = QStringLiteral("cannot read the results of revision %1 back: %2")
                     .arg(experimentId)
                     .arg(query.lastError().text());
        return std::nullopt;
    }
    const HashedColumns rowColumns = HashedColumns::OfResultRow(query.record());
    while (query.next())
        hasher.AddRow(query, rowColumns);
    return hasher.Finish();
}

QString EntryHash(const AuditEntry& entry)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(kEntryTag));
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
    AddField(hash, "hash", entryHash.toLatin1());
    AddField(hash, "store_previous", storePrevious.toLatin1());
    return Hex(hash);
}

} // namespace RevisionChain
