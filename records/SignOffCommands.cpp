/*
 * Turns audit-trail states, revision kinds and field changes into translated texts for a history,
 * and runs the person's side of signing and amending through UiServices. ChangesText handles each
 * field change by its key. Sample settings are compared three values per sample. Plate layout and
 * absorbances are compared cell by cell under well names, and dilutions row by row. Any other
 * field becomes one before → after pair. SignWithServices asks the signature question, passes the
 * answer to SignExperiment and shows the outcome; the banner and report texts build on
 * SignatureLine of a stored signature.
 */
#include "records/SignOffCommands.h"

#include "base/UiServices.h"
#include "lang/Language.h"
#include "records/RecordStore.h"
#include "records/Signature.h"

#include <algorithm>
#include <functional>

QString ExperimentStateText(ExperimentState state)
{
    // Draft, and any value the switch does not name, leaves the switch and gets the draft text.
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
    // A kind missing from this table gives an empty text, to which only the meaning can be added.
    static const std::pair<RevisionKind, const char16_t*> kTexts[] = {
        {RevisionKind::Created, u"创建"},  {RevisionKind::Calculated, u"计算"},    {RevisionKind::Saved, u"保存"},
        {RevisionKind::Signed, u"签名"},   {RevisionKind::Amended, u"已修改"},     {RevisionKind::Deleted, u"已删除"},
        {RevisionKind::Restored, u"恢复"}, {RevisionKind::Adopted, u"审计前记录"},
    };
    QString text;
    // The loop does not stop at a match; kinds are unique in the table, so at most one text is
    // taken.
    for (const auto& [kind, chinese] : kTexts) {
        if (kind == entry.kind)
            text = Translate(QString::fromUtf16(chinese));
    }
    // An entry with a signature meaning gets it after a colon: Released reads as released, and
    // every other meaning as reviewed.
    if (entry.meaning) {
        const QString meaning =
            entry.meaning == SignatureMeaning::Released ? QStringLiteral("已签发") : QStringLiteral("已审核");
        text += QStringLiteral(": ") + Translate(meaning);
    }
    return text;
}

namespace {

// A history names at most this many cells of a grid that changed, and counts the rest.
constexpr int kListedCells = 6;

// The fields of a saved experiment by the key its file gives them, in words.
QString FieldName(const QString& key)
{
    // PortNoIdx and PortName show under the same name.
    static const std::pair<const char*, const char16_t*> kNames[] = {
        {"ProductCode", u"产品编号"},
        {"KitName", u"试剂盒名称"},
        {"KitBrand", u"品牌"},
        {"KitLotNo", u"批号"},
        {"TestDate", u"检测日期"},
        {"TestMethod", u"检测方法"},
        {"Tester", u"检测人"},
        {"Reviewer", u"审核人"},
        {"JudgmentMethodIdx", u"判定方法"},
        {"NegativeJudgment", u"阴性判定条件"},
        {"PositiveJudgment", u"阳性判定条件"},
        {"ThresholdFormula", u"临界值公式"},
        {"AdditionalCondition", u"附加条件"},
        {"Reference1", u"参考值1"},
        {"Reference2", u"参考值2"},
        {"PositiveCtrlRepeats", u"阳性对照重复数"},
        {"NegativeCtrlRepeats", u"阴性对照重复数"},
        {"BlankRepeats", u"空白重复数"},
        {"SampleCount", u"样本数"},
        {"SampleRepeats", u"样本重复数"},
        {"SampleSettings", u"样本"},
        {"SampleDilutions", u"稀释倍数"},
        {"PlateLayout", u"板布局"},
        {"AbsorbanceValues", u"吸光度"},
        {"ReaderModelIdx", u"酶标仪型号"},
        {"PortNoIdx", u"串口"},
        {"PortName", u"串口"},
        {"StandardCount", u"标准品水平数"},
        {"StandardRepeats", u"标准品重复数"},
        {"StandardConcentrations", u"标准品浓度"},
        {"ConcentrationUnit", u"浓度单位"},
        {"CurveModel", u"曲线模型"},
        {"CurveWeighting", u"曲线加权"},
        {"CurveMinR2", u"最低R²"},
        {"TiterSlope", u"滴度斜率"},
        {"TiterIntercept", u"滴度截距"},
        {"TiterGroups", u"滴度分组"},
    };
    // A key not in the table comes back as it stands, so an unknown field still shows by its file
    // key.
    for (const auto& [fileKey, name] : kNames) {
        if (key == QLatin1String(fileKey))
            return Translate(name);
    }
    return key;
}

QString Shown(const QString& value)
{
    // An empty value is shown as a translated placeholder, so a change from or to nothing stays
    // visible.
    return value.isEmpty() ? Translate(u"（空）") : value;
}

QString Change(const QString& what, const QString& before, const QString& after)
{
    return QStringLiteral("%1 %2 → %3").arg(what, Shown(before), Shown(after));
}

// The cells of a grid or list that differ, each named by `name(index)`; a cell missing on one side reads as empty.
QStringList CellChanges(const QStringList& before, const QStringList& after, const std::function<QString(int)>& name)
{
    QStringList changes;
    // The loop runs over the longer list. QStringList::value gives an empty string past the end,
    // so an added or removed cell compares against empty.
    const qsizetype cells = std::max(before.size(), after.size());
    for (qsizetype i = 0; i < cells; ++i) {
        const QString old = before.value(i);
        const QString now = after.value(i);
        if (old != now)
            changes << Change(name(static_cast<int>(i)), old, now);
    }
    return changes;
}

QString WellName(int index)
{
    // Wells are numbered row by row in rows of twelve. Index 0 gives A1; index 13 gives B2 (13 /
    // 12 = 1 → 'B', 13 % 12 + 1 = 2).
    return QStringLiteral("%1%2").arg(QChar(u'A' + index / 12)).arg(index % 12 + 1);
}

// "S1,remark,2,S2,,1,...": a sample's ID, remark and replicates in turn.
QStringList SampleChanges(const QString& before, const QString& after)
{
    // An empty text gives no fields rather than one empty field, so an empty table counts as zero
    // samples.
    const QStringList old = before.isEmpty() ? QStringList() : before.split(u',');
    const QStringList now = after.isEmpty() ? QStringList() : after.split(u',');
    QStringList changes;
    // The longer field count is rounded up to whole samples of three fields. For example, 7 fields
    // give (7 + 2) / 3 = 3 samples, and the last has only its ID.
    const qsizetype samples = (std::max(old.size(), now.size()) + 2) / 3;
    for (qsizetype i = 0; i < samples; ++i) {
        const qsizetype first = i * 3;
        // A side has the sample when its ID field exists. A sample found on only one side is
        // reported as added or deleted under the ID from the new list when there is one. Its other
        // fields are then not compared.
        const bool wasThere = first < old.size();
        const bool isThere = first < now.size();
        const QString id = isThere ? now.at(first) : old.value(first);
        if (!wasThere || !isThere) {
            changes << (isThere ? Translate(u"%1 已添加") : Translate(u"%1 已删除")).arg(id);
            continue;
        }
        // When both sides have the sample, the remark (offset 1) and the replicates (offset 2) are
        // compared under the sample's ID; a missing trailing field reads as empty.
        const std::pair<qsizetype, const char16_t*> columns[] = {{1, u"备注"}, {2, u"重复数"}};
        for (const auto& [column, name] : columns) {
            if (old.value(first + column) != now.value(first + column))
                changes << Change(QStringLiteral("%1 %2").arg(id, Translate(name)), old.value(first + column),
                                  now.value(first + column));
        }
    }
    return changes;
}

QString FieldChangeText(const FieldChange& change)
{
    const QString name = FieldName(change.key);
    QStringList cells;
    if (change.key == QLatin1String("SampleSettings")) {
        cells = SampleChanges(change.before, change.after);
    } else if (change.key == QLatin1String("PlateLayout") || change.key == QLatin1String("AbsorbanceValues")) {
        const auto split = [](const QString& value) { return value.isEmpty() ? QStringList() : value.split(u','); };
        // Plate layout and absorbances are comma-separated in well order, so each position is
        // named by its well.
        cells = CellChanges(split(change.before), split(change.after), WellName);
    } else if (change.key == QLatin1String("SampleDilutions")) {
        // Dilutions are semicolon-separated per sample row and are named S1, S2, and so on.
        const auto split = [](const QString& value) { return value.isEmpty() ? QStringList() : value.split(u';'); };
        cells = CellChanges(split(change.before), split(change.after),
                            [](int row) { return QStringLiteral("S%1").arg(row + 1); });
    } else {
        // Any other field is described whole as one before → after pair.
        return QStringLiteral("%1: %2 → %3").arg(name, Shown(change.before), Shown(change.after));
    }
    // At most kListedCells changes are named. For example, 9 differing cells show the first 6
    // followed by a count of 3 more. When no cell differs, nothing follows the colon.
    const qsizetype listed = std::min<qsizetype>(cells.size(), kListedCells);
    QString text = QStringLiteral("%1: %2").arg(name, cells.mid(0, listed).join(QStringLiteral(", ")));
    if (cells.size() > listed)
        text += Translate(u"，等另%1处").arg(cells.size() - listed);
    return text;
}

} // namespace

QString ChangesText(const QVector<FieldChange>& changes)
{
    QStringList parts;
    // There is one text per change, joined with semicolons in the order given.
    for (const FieldChange& change : changes)
        parts << FieldChangeText(change);
    return parts.join(QStringLiteral("; "));
}

std::optional<AuditEntry> SignWithServices(RecordStore& store, const QString& orderId, const QString& experimentText,
                                           UiServices& services)
{
    // On a PostgreSQL store the signer is the connection's user and the password is asked for. On
    // any other store the signer is the local acting user's display name and no password is asked.
    const bool server = store.Location().engine == RecordLocation::Engine::Postgres;
    SignatureQuestion question;
    // An empty experiment text falls back to the order ID.
    question.experiment = experimentText.isEmpty() ? orderId : experimentText;
    question.signer = server ? store.Location().user : LocalActingUser().DisplayName();
    question.askPassword = server;
    std::optional<SignatureAnswer> answer = services.AskSignature(question);
    // A cancelled question returns nothing and shows no message.
    if (!answer)
        return std::nullopt;
    SignRequest request{orderId, answer->released ? SignatureMeaning::Released : SignatureMeaning::Reviewed,
                        answer->password};
    // The password is copied into the request first; the answer's copy is then overwritten and
    // dropped, which leaves only the request's copy for SignExperiment to clear.
    answer->password.fill(QChar(u'\0'));
    answer.reset();
    QString error;
    const std::optional<AuditEntry> signature = SignExperiment(store, request, &error);
    // A refusal shows the error and returns nothing. Success shows the signature line and the
    // fingerprint, and returns the entry.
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
    // The loop asks until it gets a non-blank reason or a cancel. A reason of only whitespace
    // brings a message and a new question; the reason is returned trimmed.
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
    // An unsigned status gives an empty text.
    if (!status.signature)
        return QString();
    return Translate(QStringLiteral("%1。已签名的实验只读；修改请点“修改”并说明原因。"))
        .arg(SignatureLine(*status.signature));
}

ReportSignOff ReportSignOffOf(const std::optional<ExperimentStatus>& status)
{
    ReportSignOff signOff;
    // An experiment not in the records gets a default ReportSignOff.
    if (!status)
        return signOff;
    // Every recorded experiment carries its fingerprint. Only Released and Reviewed add a
    // signature line, the latter marked as not yet released; these two states are taken to hold a
    // signature. Draft and Amended carry the fingerprint alone.
    signOff.fingerprint = status->Fingerprint();
    if (status->state == ExperimentState::Released)
        signOff.signature = SignatureLine(*status->signature);
    else if (status->state == ExperimentState::Reviewed)
        signOff.signature =
            SignatureLine(*status->signature) + QStringLiteral(" · ") + Translate(QStringLiteral("未签发"));
    return signOff;
}
