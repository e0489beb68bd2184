// Review and sign-off through the session on a records database in a temporary folder: signing what the screen
// shows, a signed experiment opening read-only, refusing to save or import into it, and amending it with a reason.
#include "SpExample.h"

#include "base/Clock.h"
#include "base/QuietUiServices.h"
#include "experiment/ExperimentRecord.h"
#include "files/ExperimentFile.h"
#include "files/IniFile.h"
#include "lang/Language.h"
#include "records/AuditTrail.h"
#include "records/ExperimentSnapshot.h"
#include "records/RecordKeeper.h"
#include "session/ExperimentSession.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Like the session fixture, but without a counted calculator, and the language is not reset on
// teardown.
class SessionSignOffTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetEnglish(true);
        // A fixed clock keeps signature and audit time stamps repeatable.
        Clock::SetFixed(QDateTime(QDate(2024, 5, 31), QTime(17, 0)));
        ASSERT_TRUE(m_dir.isValid());
        RecordLocation records;
        records.path = m_dir.filePath(QStringLiteral("records.sqlite"));
        // Sign-offs, revisions and the audit trail all go to this temporary database.
        m_session.Keeper().SetLocation(records);
    }

    void TearDown() override { Clock::SetFixed(QDateTime()); }

    ExperimentRecord& Record() { return m_session.Record(); }
    RecordStore& Store() { return *m_session.Keeper().Store(); }
    QString FilePath() const { return m_dir.filePath(QStringLiteral("experiment.ezz")); }
    int Revisions(const QString& orderId)
    {
        const auto revisions = Store().Revisions(orderId);
        return revisions ? static_cast<int>(revisions->size()) : -1;
    }
    // The sign-off state the audit trail holds for the order ID, empty when it has none.
    std::optional<ExperimentStatus> StoredStatus(const QString& orderId) { return Store().Trail().Status(orderId); }

    // Calculates the example plate, saves it to FilePath() and signs it as reviewed: its order ID.
    QString SignedExperiment()
    {
        FillSpExample(Record());
        m_session.Calculate();
        EXPECT_TRUE(m_session.SaveTo(FilePath()));
        m_services.signatureAnswers.enqueue(SignatureAnswer{false, {}});
        m_session.ReviewAndSign();
        EXPECT_TRUE(m_session.IsReadOnly()) << m_services.messages.join('\n').toStdString();
        m_services.TakeMessages();
        return Record().OrderId();
    }

    QTemporaryDir m_dir;
    ScriptedServices m_services;
    ExperimentSession m_session{m_services};
};

// A recorded draft has no signature yet, but has a 12-character fingerprint; after signing, the
// session is read-only and the same signature line appears on the banner and at the start of the
// report's signature.
TEST_F(SessionSignOffTest, SigningMakesTheExperimentReadOnlyWithItsSignatureOnBannerAndReport)
{
    FillSpExample(Record());
    m_session.Calculate();
    EXPECT_FALSE(m_session.IsReadOnly());
    EXPECT_TRUE(m_session.SignOffBanner().isEmpty());
    EXPECT_TRUE(m_session.ReportSignOffNow().signature.isEmpty()) << "a draft's report is not released";
    EXPECT_EQ(m_session.ReportSignOffNow().fingerprint.size(), 12) << "a recorded draft has its fingerprint";

    // The spy starts after the calculation, so it counts only the changes the signing makes.
    QSignalSpy changed(&m_session, &ExperimentSession::signOffChanged);
    m_services.signatureAnswers.enqueue(SignatureAnswer{false, {}});
    m_session.ReviewAndSign();

    ASSERT_EQ(m_services.signatureQuestions.size(), 1);
    EXPECT_TRUE(m_services.signatureQuestions[0].experiment.startsWith(Record().OrderId()));
    EXPECT_FALSE(m_services.signatureQuestions[0].askPassword) << "one PC signs with the operating-system account";
    EXPECT_TRUE(m_session.IsReadOnly());
    EXPECT_GE(changed.count(), 1);
    ASSERT_TRUE(m_session.SignOff());
    EXPECT_EQ(m_session.SignOff()->state, ExperimentState::Reviewed);
    const QString line = SignatureLine(*m_session.SignOff()->signature);
    EXPECT_TRUE(line.startsWith("Reviewed by ")) << line.toStdString();
    EXPECT_TRUE(m_session.SignOffBanner().contains(line));
    EXPECT_TRUE(m_session.ReportSignOffNow().signature.startsWith(line));
    EXPECT_EQ(m_session.ReportSignOffNow().fingerprint, m_session.SignOff()->signature->Fingerprint());
}

// Neither an unrecorded plate nor one edited after its calculation can be signed: the only result
// is one message, and no signature dialog is shown.
TEST_F(SessionSignOffTest, OnlyWhatWasRecordedAsItStandsIsSigned)
{
    const struct
    {
        const char* name;
        void (*before)(ExperimentSession&);
    } cases[] = {
        {"NeverCalculated", [](ExperimentSession& session) { FillSpExample(session.Record()); }},
        {"ChangedSinceTheCalculation",
         [](ExperimentSession& session) {
             FillSpExample(session.Record());
             session.Calculate();
             session.Record().SetText(ExperimentRecord::Tester, QStringLiteral("Wang"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new experiment with its messages cleared, so one case's output
        // cannot pass for another's.
        m_session.ResetToNew();
        m_services.TakeMessages();
        c.before(m_session);
        m_services.TakeMessages();
        m_session.ReviewAndSign();
        EXPECT_TRUE(m_services.signatureQuestions.isEmpty()) << "nobody is asked to sign";
        EXPECT_EQ(m_services.TakeMessages(),
                  QStringList({"Record the experiment first (calculate or save it), then sign"}));
        EXPECT_FALSE(m_session.IsReadOnly());
    }
}

// Reopening the signed experiment from the database or from its file gives a read-only session,
// and calculating it again adds no revision and shows no message.
TEST_F(SessionSignOffTest, ASignedExperimentOpensReadOnlyFromTheRecordsAndFromItsFile)
{
    const QString orderId = SignedExperiment();
    const struct
    {
        const char* name;
        bool (*open)(ExperimentSession&, const QString& orderId, const QString& file);
    } cases[] = {
        {"Records", [](ExperimentSession& s, const QString& id, const QString&) { return s.OpenRecorded(id); }},
        {"File", [](ExperimentSession& s, const QString&, const QString& file) { return s.OpenFile(file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_session.ResetToNew();
        EXPECT_FALSE(m_session.IsReadOnly()) << "a new experiment is a draft";
        // An ASSERT ends the whole test, including any case not yet run.
        ASSERT_TRUE(c.open(m_session, orderId, FilePath()));
        EXPECT_TRUE(m_session.IsReadOnly());
        EXPECT_TRUE(m_session.SignOffBanner().startsWith("Reviewed by ")) << m_session.SignOffBanner().toStdString();
        // Looking at its report again records nothing and says nothing.
        m_services.TakeMessages();
        m_session.Calculate();
        EXPECT_EQ(m_services.TakeMessages(), QStringList());
        EXPECT_EQ(Revisions(orderId), 1);
        EXPECT_TRUE(m_session.IsReadOnly());
    }
}

TEST_F(SessionSignOffTest, ASignedExperimentRefusesASaveOrAnImportWithoutAnAmendment)
{
    const QString orderId = SignedExperiment();
    // The file is removed so that its absence afterwards proves neither save wrote anything.
    QFile::remove(FilePath());
    // Changed behind the editor's back (the editor itself is read-only).
    Record().SetText(ExperimentRecord::Tester, QStringLiteral("Wang"));

    EXPECT_FALSE(m_session.SaveTo(FilePath()));
    EXPECT_EQ(m_session.SaveAs(), ExperimentSession::SaveOutcome::Failed);
    m_session.ImportTemplate();

    // No file dialog was opened, so SaveAs and the import were refused before asking for a path.
    EXPECT_TRUE(m_services.dialogs.isEmpty()) << "refused before any file dialog";
    const QStringList messages = m_services.TakeMessages();
    // Exactly one refusal message each from SaveTo, SaveAs and ImportTemplate, each pointing to
    // Amend.
    ASSERT_EQ(messages.size(), 3);
    for (const QString& message : messages)
        EXPECT_TRUE(message.contains("Amend")) << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(FilePath()));
    EXPECT_EQ(Revisions(orderId), 1);
    EXPECT_EQ(StoredStatus(orderId)->state, ExperimentState::Reviewed);
}

// Amend unlocks editing only after a reason that is not blank, and the signature is cleared only
// when a changed revision is recorded with that reason in the audit history.
TEST_F(SessionSignOffTest, AnAmendmentWithAReasonIsANewRevisionThatClearsTheSignature)
{
    const QString orderId = SignedExperiment();

    // Cancelled, and then an empty reason asked again: still read-only and signed.
    m_services.textAnswers.enqueue(std::nullopt);
    m_session.Amend();
    EXPECT_TRUE(m_session.IsReadOnly());

    // A reason of only spaces is rejected with a message and the prompt is shown again, which
    // takes the second answer.
    m_services.textAnswers.enqueue(QStringLiteral("  "));
    m_services.textAnswers.enqueue(QStringLiteral("lot number mistyped"));
    m_session.Amend();
    EXPECT_EQ(m_services.TakeMessages(), QStringList({"An amendment needs a reason."}));
    EXPECT_FALSE(m_session.IsReadOnly());
    EXPECT_EQ(m_session.AmendmentReason(), QStringLiteral("lot number mistyped"));
    EXPECT_TRUE(m_session.SignOffBanner().contains("lot number mistyped"));
    // Giving a reason alone records nothing; the stored state changes only with the next recorded
    // revision.
    EXPECT_EQ(StoredStatus(orderId)->state, ExperimentState::Reviewed) << "nothing changed yet";

    Record().SetText(ExperimentRecord::KitLotNo, QStringLiteral("L-2024-06"));
    ASSERT_TRUE(m_session.SaveTo(FilePath()));

    EXPECT_EQ(Revisions(orderId), 2);
    ASSERT_TRUE(m_session.SignOff());
    EXPECT_EQ(m_session.SignOff()->state, ExperimentState::Amended);
    EXPECT_FALSE(m_session.SignOff()->IsSigned());
    // The pending reason is cleared once the amended revision has been recorded.
    EXPECT_FALSE(m_session.AmendmentReason()) << "the amendment is recorded";
    EXPECT_FALSE(m_session.IsReadOnly());
    EXPECT_TRUE(m_session.ReportSignOffNow().signature.isEmpty());
    const auto history = Store().Trail().History(orderId);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->last().entry.kind, RevisionKind::Amended);
    EXPECT_EQ(history->last().entry.reason, "lot number mistyped");

    // Further changes are ordinary revisions until it is signed again.
    Record().SetText(ExperimentRecord::Tester, QStringLiteral("Wang"));
    // Ordinary revisions follow the amendment, and the experiment can be signed again.
    m_session.Calculate();
    EXPECT_EQ(Revisions(orderId), 3);
    m_services.signatureAnswers.enqueue(SignatureAnswer{false, {}});
    m_session.ReviewAndSign();
    EXPECT_TRUE(m_session.IsReadOnly());
}

TEST_F(SessionSignOffTest, ReaderKeysAsRecordedNeverMakeASignedExperimentChange)
{
    // Recorded elsewhere: without a reader (no PortName key), with a reader this machine does not list, with the
    // key left empty, and with a USB adapter.
    const struct
    {
        const char* name;
        ReaderChoice reader;
    } cases[] = {
        {"NoReader", {}},
        {"UnlistedReader", {57, 40, QString(), false}},
        {"EmptyPortName", {-1, -1, QString(), true}},
        {"UsbAdapter", {1, -1, QStringLiteral("/dev/ttyUSB0"), true}},
    };
    // Numbers the cases so each one gets its own order ID, and so its own record and file.
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuietUiServices quiet;
        // An independent record with quiet services, used only to write the file and its snapshot.
        ExperimentRecord source(quiet);
        FillSpExample(source);
        source.SetOrderId(QStringLiteral("2024053109000000%1").arg(++number));
        source.SetReader(c.reader);
        IniFile ini;
        WriteExperimentSection(ini, source.OrderId(), source);
        const QString file = m_dir.filePath(QStringLiteral("%1.ezz").arg(c.name));
        QString error;
        ASSERT_TRUE(ini.Write(file, &error)) << error.toStdString();
        const std::optional<StoredExperiment> recorded = SnapshotOfSection(ini, source.OrderId(), &error);
        ASSERT_TRUE(recorded) << error.toStdString();
        // Records the file's experiment as its first revision, so the opened file matches a
        // recorded state and can be signed.
        ASSERT_TRUE(m_session.Keeper().RecordExperiment(*recorded));

        ASSERT_TRUE(m_session.OpenFile(file));
        m_services.TakeMessages();
        m_services.signatureAnswers.enqueue(SignatureAnswer{false, {}});
        m_session.ReviewAndSign();
        ASSERT_TRUE(m_session.IsReadOnly()) << m_services.TakeMessages().join('\n').toStdString();
        m_services.TakeMessages();

        // The reader window shown and closed without a change hands the same choice back.
        Record().SetReader(Record().Reader());
        m_session.Calculate();
        EXPECT_EQ(m_services.TakeMessages(), QStringList()) << "recalculating a signed experiment is allowed";
        EXPECT_TRUE(m_session.IsReadOnly());

        // An amendment that changes nothing records nothing and keeps the signature.
        m_services.textAnswers.enqueue(QStringLiteral("checking the reader"));
        // An amendment reason with no edit: the Calculate that follows must record no revision,
        // and the Reviewed state must stay.
        m_session.Amend();
        m_session.Calculate();
        EXPECT_EQ(m_services.TakeMessages(), QStringList());
        EXPECT_EQ(Revisions(source.OrderId()), 1);
        EXPECT_EQ(StoredStatus(source.OrderId())->state, ExperimentState::Reviewed);
        // Leaves the signed experiment so the next case opens its own file from a new experiment.
        m_session.ResetToNew();
    }
}

} // namespace
