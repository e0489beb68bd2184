// The session's review and sign-off: the open experiment's standing in the records, signing it, amending it, and
// the refusals that keep a signed experiment from changing without a reason.
#include "session/ExperimentSession.h"

#include "base/CommandRunner.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "records/AuditTrail.h"
#include "records/ExperimentSnapshot.h"
#include "records/RecordKeeper.h"
#include "records/SignOffCommands.h"

bool ExperimentSession::IsReadOnly() const
{
    return m_signOff && m_signOff->IsSigned() && !m_amendReason;
}

QString ExperimentSession::SignOffBanner() const
{
    if (IsReadOnly())
        return SignedBannerText(*m_signOff);
    if (m_amendReason)
        return Translate(u"修改中（原因：%1）。下次计算或保存时记为修改，签名随之失效。").arg(*m_amendReason);
    return QString();
}

ReportSignOff ExperimentSession::ReportSignOffNow() const
{
    ReportSignOff signOff = ReportSignOffOf(m_signOff);
    // A signature vouches for its revision only: a report of anything else says so instead of carrying it.
    if (m_signOff && m_signOff->IsSigned() && !ShowsRecordedRevision()) {
        signOff.signature = Translate(u"未签发 — 与第%1版不同").arg(m_signOff->revision);
        signOff.fingerprint.clear();
    }
    return signOff;
}

bool ExperimentSession::ShowsRecordedRevision() const
{
    RecordStore* store = m_keeper->OpenStore();
    const std::optional<StoredExperiment> recorded =
        store ? store->Latest(m_record->OrderId()) : std::optional<StoredExperiment>();
    return recorded && recorded->sectionText == ExperimentSectionText(*m_record);
}

void ExperimentSession::RefreshSignOff(RecordStore* store)
{
    m_signOff.reset();
    const QString& orderId = m_record->OrderId();
    if (store && !orderId.isEmpty()) {
        AuditTrail trail = store->Trail();
        m_signOff = trail.Status(orderId);
        // A deleted experiment is no longer in the records' lists; what is on screen is a draft again.
        if (m_signOff && m_signOff->deleted)
            m_signOff.reset();
    }
    if (!m_signOff || !m_signOff->IsSigned())
        m_amendReason.reset();
    Q_EMIT signOffChanged();
}

bool ExperimentSession::RefuseChangeWhileSigned()
{
    if (!IsReadOnly())
        return false;
    m_services.ShowMessage(Translate(u"该实验已签名，只读，未作改动。要修改请点“修改”并说明原因。"));
    return true;
}

void ExperimentSession::ReviewAndSign()
{
    RunCommand(m_services, [this] {
        RecordStore* store = m_keeper->Store();
        if (!store)
            return;
        RefreshSignOff(store);
        const QString orderId = m_record->OrderId();
        const std::optional<StoredExperiment> recorded =
            m_signOff ? store->Latest(orderId) : std::optional<StoredExperiment>();
        // What is signed is the recorded revision, so it must be what the screen shows. A signed experiment cannot
        // be recorded again (saving it is refused), so it is not sent to calculate or save.
        if (!recorded || recorded->sectionText != ExperimentSectionText(*m_record)) {
            if (recorded && IsReadOnly())
                m_services.ShowMessage(
                    Translate(u"屏幕上的实验与记录的第%1版不同，无法签名。请从实验记录中重新打开该实验。")
                        .arg(m_signOff->revision));
            else
                m_services.ShowMessage(Translate(u"请先记录实验（计算或保存）再签名"));
            return;
        }
        const QString experiment = QStringLiteral("%1  %2").arg(orderId, m_record->Text(ExperimentRecord::KitName));
        if (SignWithServices(*store, orderId, experiment, m_services))
            RefreshSignOff(store);
    });
}

void ExperimentSession::NoteSigned(const QString& orderId)
{
    if (orderId == m_record->OrderId())
        RefreshSignOff(m_keeper->OpenStore());
}

void ExperimentSession::Amend()
{
    RunCommand(m_services, [this] {
        if (!IsReadOnly())
            return;
        std::optional<QString> reason = AskAmendmentReason(m_services);
        if (!reason)
            return;
        m_amendReason = std::move(reason);
        Q_EMIT signOffChanged();
    });
}
