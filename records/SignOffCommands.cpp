#include "records/SignOffCommands.h"

#include "base/UiServices.h"
#include "lang/Language.h"
#include "records/RecordStore.h"
#include "records/Signature.h"

QString ExperimentStateText(ExperimentState state)
{
    switch (state) {
    case ExperimentState::Reviewed:
        return Translate(QStringLiteral("已审核"));
    case ExperimentState::Released:
        return Translate(QStringLiteral("已签发"));
    case ExperimentState::Amended:
        return Translate(QStringLiteral("已修改"));
    case ExperimentState::Draft:
        break;
    }
    return Translate(QStringLiteral("草稿"));
}

QString RevisionKindText(const AuditEntry& entry)
{
    static const std::pair<RevisionKind, const char16_t*> kTexts[] = {
        {RevisionKind::Created, u"创建"},  {RevisionKind::Calculated, u"计算"},    {RevisionKind::Saved, u"保存"},
        {RevisionKind::Signed, u"签名"},   {RevisionKind::Amended, u"已修改"},     {RevisionKind::Deleted, u"已删除"},
        {RevisionKind::Restored, u"恢复"}, {RevisionKind::Adopted, u"审计前记录"},
    };
    QString text;
    for (const auto& [kind, chinese] : kTexts) {
        if (kind == entry.kind)
            text = Translate(QString::fromUtf16(chinese));
    }
    if (entry.meaning) {
        const QString meaning =
            entry.meaning == SignatureMeaning::Released ? QStringLiteral("已签发") : QStringLiteral("已审核");
        text += QStringLiteral(": ") + Translate(meaning);
    }
    return text;
}

QString ChangesText(const QVector<FieldChange>& changes)
{
    QStringList parts;
    for (const FieldChange& change : changes)
        parts << QStringLiteral("%1: %2 → %3").arg(change.key, change.before, change.after);
    return parts.join(QStringLiteral("; "));
}

std::optional<AuditEntry> SignWithServices(RecordStore& store, const QString& orderId, const QString& experimentText,
                                           UiServices& services)
{
    const bool server = store.Location().engine == RecordLocation::Engine::Postgres;
    SignatureQuestion question;
    question.experiment = experimentText.isEmpty() ? orderId : experimentText;
    question.signer = server ? store.Location().user : LocalActingUser().DisplayName();
    question.askPassword = server;
    std::optional<SignatureAnswer> answer = services.AskSignature(question);
    if (!answer)
        return std::nullopt;
    SignRequest request{orderId, answer->released ? SignatureMeaning::Released : SignatureMeaning::Reviewed,
                        answer->password};
    answer->password.fill(QChar(u'\0'));
    answer.reset();
    QString error;
    const std::optional<AuditEntry> signature = SignExperiment(store, request, &error);
    if (!signature) {
        services.ShowMessage(Translate(QStringLiteral("未能签名。\n%1")).arg(error));
        return std::nullopt;
    }
    services.ShowMessage(
        Translate(QStringLiteral("已签名：%1\n指纹 %2")).arg(SignatureLine(*signature), signature->Fingerprint()));
    return signature;
}

std::optional<QString> AskAmendmentReason(UiServices& services)
{
    for (;;) {
        const std::optional<QString> reason =
            services.AskText(Translate(QStringLiteral("该实验已签名。请说明修改原因（将记入审计记录）：")));
        if (!reason)
            return std::nullopt;
        if (!reason->trimmed().isEmpty())
            return reason->trimmed();
        services.ShowMessage(Translate(QStringLiteral("修改原因不能为空。")));
    }
}

QString SignedBannerText(const ExperimentStatus& status)
{
    if (!status.signature)
        return QString();
    return Translate(QStringLiteral("%1。已签名的实验只读；修改请点“修改”并说明原因。"))
        .arg(SignatureLine(*status.signature));
}

ReportSignOff ReportSignOffOf(const std::optional<ExperimentStatus>& status)
{
    ReportSignOff signOff;
    if (!status)
        return signOff;
    signOff.fingerprint = status->Fingerprint();
    if (status->state == ExperimentState::Released)
        signOff.signature = SignatureLine(*status->signature);
    else if (status->state == ExperimentState::Reviewed)
        signOff.signature =
            SignatureLine(*status->signature) + QStringLiteral(" · ") + Translate(QStringLiteral("未签发"));
    return signOff;
}
