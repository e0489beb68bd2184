/*
 * Maps the audit enums to the text keys the database and the command line use and back, and
 * formats what reports print from entries. Both revision-kind directions read the one table below,
 * so a kind added there gets its key both ways; a kind missing from it gives an empty key, and an
 * unknown key gives no value.
 */
#include "records/AuditEntry.h"

#include "lang/Language.h"

namespace {

struct KindKey
{
    RevisionKind kind;
    const char* key;
};

// These keys are the strings the store's SQL checks compare kinds against, such as 'signed' and
// 'deleted'.
constexpr KindKey kKindKeys[] = {
    {RevisionKind::Created, "created"},   {RevisionKind::Calculated, "calculated"}, {RevisionKind::Saved, "saved"},
    {RevisionKind::Signed, "signed"},     {RevisionKind::Amended, "amended"},       {RevisionKind::Deleted, "deleted"},
    {RevisionKind::Restored, "restored"}, {RevisionKind::Adopted, "adopted"},
};

} // namespace

QString RevisionKindKey(RevisionKind kind)
{
    for (const KindKey& entry : kKindKeys) {
        if (entry.kind == kind)
            return QLatin1String(entry.key);
    }
    return QString();
}

std::optional<RevisionKind> RevisionKindFromKey(const QString& key)
{
    for (const KindKey& entry : kKindKeys) {
        if (key == QLatin1String(entry.key))
            return entry.kind;
    }
    return std::nullopt;
}

bool IsContentKind(RevisionKind kind)
{
    // Every kind but Signed and Deleted brings a new content revision; Amended counts, Signed does
    // not.
    return kind != RevisionKind::Signed && kind != RevisionKind::Deleted;
}

QString SignatureMeaningKey(SignatureMeaning meaning)
{
    return meaning == SignatureMeaning::Released ? QStringLiteral("released") : QStringLiteral("reviewed");
}

std::optional<SignatureMeaning> SignatureMeaningFromKey(const QString& key)
{
    if (key == QLatin1String("reviewed"))
        return SignatureMeaning::Reviewed;
    if (key == QLatin1String("released"))
        return SignatureMeaning::Released;
    return std::nullopt;
}

QString ExperimentStateKey(ExperimentState state)
{
    switch (state) {
    case ExperimentState::Reviewed:
        return QStringLiteral("reviewed");
    case ExperimentState::Released:
        return QStringLiteral("released");
    case ExperimentState::Amended:
        return QStringLiteral("amended");
    case ExperimentState::Draft:
        break;
    }
    return QStringLiteral("draft");
}

QDateTime AuditEntry::RecordedAt() const
{
    // Text that does not parse as ISO with milliseconds gives an invalid QDateTime.
    return QDateTime::fromString(recordedAt, Qt::ISODateWithMs);
}

QString ExperimentStatus::Fingerprint() const
{
    // A signature's own entry hash wins over the revision's; a hash shorter than 12 characters
    // comes back whole.
    return (signature ? signature->hash : revisionHash).left(12);
}

QString SignatureLine(const AuditEntry& signature)
{
    // The source text is the key Translate looks up; its %1 to %3 become the signer (the login
    // when no full name is known), the local time to the minute and the revision number.
    const QString line = signature.meaning == SignatureMeaning::Released ? QStringLiteral("签发人：%1，%2（第%3版）")
                                                                         : QStringLiteral("审核人：%1，%2（第%3版）");
    return Translate(line).arg(signature.user.fullName.isEmpty() ? signature.user.login : signature.user.fullName,
                               signature.RecordedAt().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                               QString::number(signature.revision));
}
