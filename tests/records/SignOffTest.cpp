// Review and sign-off: on SQLite as the operating-system account, on a real PostgreSQL server with the lab's roles
// logging in with passwords, and a signer killed in the middle of signing.
#include "PostgresServer.h"
#include "StoreFixture.h"

#include "lang/Language.h"
#include "records/AuditSchema.h"
#include "records/AuditTrail.h"
#include "records/LabRoles.h"
#include "records/RecordColumns.h"
#include "records/RecordSchema.h"
#include "records/SignOffCommands.h"
#include "records/Signature.h"
#include "support/GTestQt.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// One fixed time stamps every experiment in these tests, so that no result depends on the clock of
// the machine running them.
const QDateTime kJune3 = QDateTime(QDate(2024, 6, 3), QTime(9, 30));

// Every sign-off in these tests goes through here, so each one also checks that SignExperiment
// leaves no password in the request it was handed; with the default empty password that check
// passes by itself. Returns the audit entry of the signature, or nothing with the refusal written
// to error.
std::optional<AuditEntry> Sign(RecordStore& store, const QString& orderId, SignatureMeaning meaning, QString* error,
                               const QString& password = {})
{
    SignRequest request{orderId, meaning, password};
    std::optional<AuditEntry> signature = SignExperiment(store, request, error);
    EXPECT_TRUE(request.password.isEmpty()) << "the password is dropped";
    return signature;
}

// Reads the status through a new AuditTrail each time; when the trail cannot tell, the failure is
// recorded with the trail's error and a default ExperimentStatus comes back, so the caller's own
// comparison still runs and fails instead of touching an empty optional.
ExperimentStatus StatusOf(RecordStore& store, const QString& orderId)
{
    AuditTrail trail = store.Trail();
    const std::optional<ExperimentStatus> status = trail.Status(orderId);
    EXPECT_TRUE(status) << trail.LastError().toStdString();
    return status.value_or(ExperimentStatus());
}

// A verification that could not run counts as not intact, the same as a report that finds a break
// in the chain.
bool Intact(RecordStore& store)
{
    AuditTrail trail = store.Trail();
    const std::optional<VerifyReport> report = trail.Verify();
    return report && report->Intact();
}

// Records one experiment per order ID, then runs the signer child against the database and kills it after it has
// signed a few; the experiments must then be signed whole or not at all, and the chain intact.
void KillWhileSigning(const RecordLocation& location, RecordStore& recorder, const QString& password)
{
    // Forty order IDs give the child enough work that it is still signing when it is killed after
    // five.
    QStringList orderIds;
    for (int i = 0; i < 40; ++i) {
        // Two digits padded with '0' in base 10: for example i = 7 gives "K07", so the IDs also
        // sort in the order they were recorded.
        orderIds << QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(recorder.AddRevision(MakeExperiment(orderIds.last(), kJune3, "PRRS", "L1", 90)))
            << recorder.LastError().toStdString();
    }
    QProcess child;
    // The signer program named by SIGNER_CHILD gets the location as text as its only argument.
    child.start(SIGNER_CHILD, {location.ToText()});
    ASSERT_TRUE(child.waitForStarted());
    // The password goes on standard input as one line, and closing the channel lets the child see
    // the end of input after it; on SQLite the empty password sends a lone newline.
    child.write(password.toUtf8() + "\n");
    child.closeWriteChannel();
    int signedLines = 0;
    // Each line of output counts as one finished signature. One read can bring several lines, so
    // the count can pass five. The loop also ends when nothing arrives for 20 seconds.
    while (signedLines < 5 && child.waitForReadyRead(20000))
        signedLines += static_cast<int>(child.readAllStandardOutput().count('\n'));
    ASSERT_GE(signedLines, 5) << child.readAllStandardError().toStdString();
    // Waiting after the kill reaps the child before the database is opened again, so no part of
    // its work can still be running during the checks.
    child.kill();
    child.waitForFinished();

    // A new store reads only what the database kept after the kill, not anything cached by the
    // recorder.
    RecordStore store;
    ASSERT_TRUE(store.Open(location)) << store.LastError().toStdString();
    EXPECT_TRUE(Intact(store));
    AuditTrail trail = store.Trail();
    int signedCount = 0;
    for (const QString& orderId : orderIds) {
        const auto history = trail.History(orderId);
        ASSERT_TRUE(history);
        int signatures = 0;
        // Only entries of kind Signed count; the recorded revision of each order is in the same
        // history.
        for (const HistoryItem& item : *history)
            signatures += item.entry.kind == RevisionKind::Signed ? 1 : 0;
        EXPECT_LE(signatures, 1) << orderId.toStdString();
        // The child signs as a review, so an order is Reviewed exactly when it has its one
        // signature: a signature without the state, or the state without the signature, would be a
        // half-written sign-off.
        EXPECT_EQ(StatusOf(store, orderId).state == ExperimentState::Reviewed, signatures == 1);
        signedCount += signatures;
    }
    // The database may hold one signature more than the lines read, since the child can be killed
    // after committing but before its line is read; for example, 5 lines read allows 5 or 6
    // signatures, but not 7.
    EXPECT_GE(signedCount, signedLines);
    EXPECT_LE(signedCount, signedLines + 1);
}

// --- SQLite: one PC, the operating-system account signs ---

class SqliteSignOffTest : public ::testing::Test
{
protected:
    // Each test gets a new folder and so a new SQLite file; only the path of the location is set.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_location.path = m_folder.filePath("records.sqlite");
        ASSERT_TRUE(m_store.Open(m_location)) << m_store.LastError().toStdString();
    }

    // Declared before the store, so it is destroyed after it: the store is gone before the folder
    // and its file are removed.
    QTemporaryDir m_folder;
    RecordLocation m_location;
    RecordStore m_store;
};

TEST_F(SqliteSignOffTest, ALocalSignatureFollowsTheRulesAndAnAmendmentClearsIt)
{
    StoredExperiment experiment = MakeExperiment("A", kJune3, "PRRS", "L1");
    // A Calculated revision makes the local account the one that ran the calculation, which later
    // decides whether it may release.
    ASSERT_TRUE(m_store.AddRevision(experiment, {RevisionKind::Calculated, {}}));
    QString error;

    const auto reviewed = Sign(m_store, "A", SignatureMeaning::Reviewed, &error);
    ASSERT_TRUE(reviewed) << error.toStdString();
    // Without a password the signer's identity is the operating-system account, and the entry says
    // so.
    EXPECT_EQ(reviewed->identityCheck, kIdentityLocal);
    EXPECT_EQ(reviewed->user.login, LocalActingUser().login);
    EXPECT_EQ(reviewed->revision, 1);
    // A second review of the same revision is refused, and the error says why.
    EXPECT_FALSE(Sign(m_store, "A", SignatureMeaning::Reviewed, &error));
    EXPECT_TRUE(error.contains("signed already")) << error.toStdString();

    EXPECT_FALSE(Sign(m_store, "A", SignatureMeaning::Released, &error)) << "the calculator releases nothing";
    EXPECT_TRUE(error.contains("ran the calculation")) << error.toStdString();
    // Self-release is a setting of the store; once it is on, the account that calculated may
    // release.
    ASSERT_TRUE(SetSelfReleaseAllowed(m_store, true, &error)) << error.toStdString();
    const auto released = Sign(m_store, "A", SignatureMeaning::Released, &error);
    ASSERT_TRUE(released) << error.toStdString();
    ExperimentStatus status = StatusOf(m_store, "A");
    EXPECT_EQ(status.state, ExperimentState::Released);
    EXPECT_EQ(status.signature->hash, released->hash);
    // The fingerprint shown for a status is the first 12 characters of the signature's hash.
    EXPECT_EQ(status.Fingerprint(), released->hash.left(12));

    // Adding a line to the section text makes the content differ from the signed revision, so a
    // plain save has to be refused.
    experiment.sectionText += "Tester=Wang\r\n";
    EXPECT_FALSE(m_store.AddRevision(experiment, {RevisionKind::Saved, {}}))
        << "no silent change of a signed experiment";
    EXPECT_TRUE(m_store.LastError().contains("amendment")) << m_store.LastError().toStdString();
    // A reason of blanks only counts as no reason, so no revision is added and the count below
    // stays at one.
    EXPECT_FALSE(m_store.AddRevision(experiment, {RevisionKind::Amended, "  "}));
    EXPECT_TRUE(m_store.LastError().contains("reason")) << m_store.LastError().toStdString();
    EXPECT_EQ(m_store.Revisions("A")->size(), 1);
    EXPECT_TRUE(m_store.AddRevision(MakeExperiment("A", kJune3, "PRRS", "L1"))) << "an unchanged save adds nothing";

    // An amendment with a reason is the one way to change signed content: it adds revision 2, sets
    // the state to Amended and drops the signature.
    ASSERT_TRUE(m_store.AddRevision(experiment, {RevisionKind::Amended, "tester's name was missing"}))
        << m_store.LastError().toStdString();
    status = StatusOf(m_store, "A");
    EXPECT_EQ(status.state, ExperimentState::Amended);
    EXPECT_FALSE(status.signature);
    EXPECT_EQ(status.revision, 2);
    experiment.sectionText += "Remark=x\r\n";
    EXPECT_TRUE(m_store.AddRevision(experiment)) << "after the amendment it is a draft again until signed";
    // The release is accepted here without a new review, with self-release still switched on from
    // above.
    ASSERT_TRUE(Sign(m_store, "A", SignatureMeaning::Released, &error)) << error.toStdString();
    EXPECT_EQ(StatusOf(m_store, "A").state, ExperimentState::Released);
    EXPECT_TRUE(Intact(m_store));
}

// A refusal reaches the window as it is, so under the Chinese window it reads in Chinese.
TEST_F(SqliteSignOffTest, RefusalsSpeakTheCurrentLanguage)
{
    StoredExperiment experiment = MakeExperiment("C", kJune3, "PRRS", "L1");
    ASSERT_TRUE(m_store.AddRevision(experiment, {RevisionKind::Calculated, {}}));
    QString error;
    ASSERT_TRUE(Sign(m_store, "C", SignatureMeaning::Reviewed, &error)) << error.toStdString();
    // The errors are copied into locals while Chinese is on, and English is turned back on before
    // any check, so that no check can leave the language switched for the tests that follow.
    SetEnglish(false);
    const bool selfRelease = Sign(m_store, "C", SignatureMeaning::Released, &error).has_value();
    const QString selfReleaseError = error;
    const bool twice = Sign(m_store, "C", SignatureMeaning::Reviewed, &error).has_value();
    const QString twiceError = error;
    experiment.sectionText += "Tester=Wang\r\n";
    const bool changed = m_store.AddRevision(experiment, {RevisionKind::Saved, {}}).has_value();
    const QString changedError = m_store.LastError();
    SetEnglish(true);
    EXPECT_FALSE(selfRelease || twice || changed);
    EXPECT_TRUE(selfReleaseError.contains(QString::fromUtf16(u"不能签发"))) << selfReleaseError.toStdString();
    EXPECT_TRUE(twiceError.contains(QString::fromUtf16(u"已签名：")) &&
                twiceError.contains(QString::fromUtf16(u"审核")))
        << twiceError.toStdString();
    EXPECT_TRUE(changedError.contains(QString::fromUtf16(u"须作为修订"))) << changedError.toStdString();
}

// A history says what changed in words: fields by their names, grids by the cells that changed.
TEST(HistoryChanges, ReadInWordsNotInFileSyntax)
{
    // The plate has 96 wells in rows of 12, so index 0 is A1 and index 12 is B1; the layout
    // changes those two cells.
    QStringList layoutBefore(96, QStringLiteral("-"));
    layoutBefore[0] = QStringLiteral("P");
    QStringList layoutAfter = layoutBefore;
    layoutAfter[0] = QStringLiteral("N");
    layoutAfter[12] = QStringLiteral("S1");
    // The first eight wells change, A1 to A8, while the expected text below names only the first
    // six and counts the other two.
    QStringList odsBefore(96, QStringLiteral("0.1000"));
    QStringList odsAfter = odsBefore;
    for (int well = 0; well < 8; ++well)
        odsAfter[well] = QStringLiteral("0.2000");
    // Each case gives the language, one changed field with its old and new text, and the text
    // ChangesText must return.
    struct Case
    {
        bool english;
        FieldChange change;
        const char16_t* text;
    };
    // Samples are written as triples of name, remarks and replicates. Dilutions are separated by
    // ';' by sample position: "10;;" gives S1 10 with S2 and S3 empty. An unknown key is shown by
    // its raw name, and an empty value as "(empty)".
    const Case cases[] = {
        {true, {"Tester", "Li", "Wang"}, u"Tester: Li → Wang"},
        {true, {"KitLotNo", "", "L2"}, u"Kit lot: (empty) → L2"},
        {true, {"NoSuchKey", "a", "b"}, u"NoSuchKey: a → b"},
        {true,
         {"SampleSettings", "S1,,1,S2,TUBE-02,1,S3,TUBE-03,1", "S1,,1,S2,TUBE-02,2,S3,TUBE-04,1,S4,,1"},
         u"Samples: S2 Replicates 1 → 2, S3 Remarks TUBE-03 → TUBE-04, S4 added"},
        {true, {"SampleSettings", "S1,,1,S2,,1", "S1,,1"}, u"Samples: S2 removed"},
        {true, {"PlateLayout", layoutBefore.join(u','), layoutAfter.join(u',')}, u"Plate layout: A1 P → N, B1 - → S1"},
        {true,
         {"AbsorbanceValues", odsBefore.join(u','), odsAfter.join(u',')},
         u"Absorbances: A1 0.1000 → 0.2000, A2 0.1000 → 0.2000, A3 0.1000 → 0.2000, A4 0.1000 → 0.2000, "
         u"A5 0.1000 → 0.2000, A6 0.1000 → 0.2000 and 2 more"},
        {true, {"SampleDilutions", "10;;", "1:10;;20"}, u"Dilution: S1 10 → 1:10, S3 (empty) → 20"},
        {false, {"SampleSettings", "S1,,1", "S1,,1,S2,,1"}, u"样本: S2 已添加"},
    };
    for (const Case& c : cases) {
        SetEnglish(c.english);
        // The key is printed with a failure so that it names the case that failed.
        EXPECT_EQ(ChangesText({c.change}), QString::fromUtf16(c.text)) << c.change.key.toStdString();
    }
    // Tests after this one expect English.
    SetEnglish(true);
}

TEST_F(SqliteSignOffTest, OnlyTheLatestRevisionOfACalculatedValidExperimentIsSigned)
{
    // The three kinds of refusal: a calculation marked invalid, a default calculation that counts
    // as not calculated, and an experiment marked deleted; "unknown" is never stored.
    StoredExperiment invalid = MakeExperiment("invalid", kJune3, "PRRS", "L1");
    invalid.calculation.validity = Validity::Invalid;
    StoredExperiment uncalculated = MakeExperiment("uncalculated", kJune3, "PRRS", "L1");
    uncalculated.calculation = StoredCalculation();
    for (const StoredExperiment& experiment : {invalid, uncalculated, MakeExperiment("deleted", kJune3, "PRRS", "L1")})
        ASSERT_TRUE(m_store.AddRevision(experiment));
    ASSERT_TRUE(m_store.MarkDeleted({"deleted"}));
    const std::pair<const char*, const char*> refusals[] = {
        {"invalid", "calculated, valid"},
        {"uncalculated", "calculated, valid"},
        {"deleted", "deleted"},
        {"unknown", "no experiment"},
    };
    // Each refusal has to give its own reason, not only fail.
    for (const auto& [orderId, reason] : refusals) {
        QString error;
        EXPECT_FALSE(Sign(m_store, orderId, SignatureMeaning::Reviewed, &error)) << orderId;
        EXPECT_TRUE(error.contains(reason)) << error.toStdString();
    }
    AuditTrail trail = m_store.Trail();
    // No refused attempt may leave a signed state behind.
    EXPECT_TRUE(trail.SignedStates()->isEmpty());
}

TEST_F(SqliteSignOffTest, KillingTheSignerLeavesEachSignatureWholeOrAbsent)
{
    // On SQLite the child signs as the local account, so the password it reads is empty.
    KillWhileSigning(m_location, m_store, {});
}

// --- PostgreSQL: the lab's roles log in with passwords ---

const QString kTechnician = QStringLiteral("lab_tech");
// The roles and their passwords exist only on the test server; the reviewer logs in to sign, the
// technician only records.
const QString kReviewer = QStringLiteral("lab_rev");
const QString kTechnicianPassword = QStringLiteral("tech-Secret-1");
const QString kReviewerPassword = QStringLiteral("rev-Secret-2");

class LabServerTest : public ::testing::Test
{
protected:
    // The server is shared by these tests, while each test gets its own database; without
    // PostgreSQL installed the test is skipped, not failed.
    void SetUp() override
    {
        QString why;
        m_server = SharedPostgresServer(&why);
        if (!m_server && why.contains(QLatin1String("not installed")))
            GTEST_SKIP() << why.toStdString();
        ASSERT_NE(m_server, nullptr) << why.toStdString();
        ASSERT_TRUE(m_server->EnsureLoginRole(kTechnician, kTechnicianPassword, &why)) << why.toStdString();
        ASSERT_TRUE(m_server->EnsureLoginRole(kReviewer, kReviewerPassword, &why)) << why.toStdString();
        // The role's comment is what a signature later reports as the signer's full name.
        ASSERT_TRUE(m_server->Administer({QStringLiteral("COMMENT ON ROLE %1 IS 'Zhang Min'").arg(kReviewer)}, &why));
        m_owner = m_server->NewDatabase();
        ASSERT_TRUE(m_ownerStore.Open(m_owner)) << m_ownerStore.LastError().toStdString();
        // Running the role setup twice shows that it can be repeated on a database that already
        // has it; the third list is left empty.
        ASSERT_TRUE(SetUpLabRoles(m_ownerStore, {{kTechnician}, {kReviewer}, {}}, &why)) << why.toStdString();
        ASSERT_TRUE(SetUpLabRoles(m_ownerStore, {{kTechnician}, {kReviewer}, {}}, &why))
            << "again: " << why.toStdString();

        // The lab's PCs keep their role's password where libpq finds it; the program never holds it.
        ASSERT_TRUE(m_folder.isValid());
        // Each line has the form host:port:database:user:password, with '*' matching any value, so
        // the one file serves every server and database.
        QFile passwords(m_folder.filePath("pgpass"));
        ASSERT_TRUE(passwords.open(QIODevice::WriteOnly));
        passwords.write(QStringLiteral("*:*:*:%1:%2\n*:*:*:%3:%4\n")
                            .arg(kTechnician, kTechnicianPassword, kReviewer, kReviewerPassword)
                            .toUtf8());
        // Read and write for the owner only, as libpq ignores a password file that others can
        // read.
        passwords.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        passwords.close();
        // PGPASSFILE makes libpq read this file for every connection opened below, none of which
        // sets a password itself.
        qputenv("PGPASSFILE", QFile::encodeName(passwords.fileName()));
        ASSERT_TRUE(m_technician.Open(As(kTechnician))) << m_technician.LastError().toStdString();
    }

    // The variable is process-wide, so it is removed before the next test runs.
    void TearDown() override { qunsetenv("PGPASSFILE"); }

    // The owner's location with only the user changed, so a role reaches the same database on the
    // same server.
    RecordLocation As(const QString& role) const
    {
        RecordLocation location = m_owner;
        location.user = role;
        return location;
    }

    // Comes from the shared server and is not owned by the test.
    PostgresServer* m_server = nullptr;
    QTemporaryDir m_folder;
    RecordLocation m_owner;
    RecordStore m_ownerStore;
    RecordStore m_technician;
};

TEST_F(LabServerTest, TheTechnicianRecordsAndTheReviewerSignsWithAPassword)
{
    StoredExperiment experiment = MakeExperiment("T1", kJune3, "PRRS", "L1");
    ASSERT_TRUE(m_technician.AddRevision(experiment, {RevisionKind::Calculated, {}}))
        << m_technician.LastError().toStdString();
    QString error;
    EXPECT_FALSE(Sign(m_technician, "T1", SignatureMeaning::Released, &error, kTechnicianPassword));
    // The calculator may not release its own work; the error names the role that ran the
    // calculation.
    EXPECT_TRUE(error.contains("lab_tech ran the calculation")) << error.toStdString();
    EXPECT_FALSE(Sign(m_technician, "T1", SignatureMeaning::Reviewed, &error, kTechnicianPassword));
    // The technician's password is right, but the server refuses a review from a role without the
    // reviewer role, and that role is named in the error.
    EXPECT_TRUE(error.contains(AuditSchema::kReviewerRole)) << "the server refuses: " << error.toStdString();

    RecordStore reviewer;
    ASSERT_TRUE(reviewer.Open(As(kReviewer))) << reviewer.LastError().toStdString();
    // The store is open through the password file, yet signing checks the typed password again;
    // the error never echoes it.
    EXPECT_FALSE(Sign(reviewer, "T1", SignatureMeaning::Reviewed, &error, "wrong password"));
    EXPECT_TRUE(error.contains("did not accept the password")) << error.toStdString();
    EXPECT_FALSE(error.contains("wrong password")) << "the password is never shown";
    EXPECT_FALSE(Sign(reviewer, "T1", SignatureMeaning::Reviewed, &error, {}));
    // Neither failed attempt changed the state, seen from the reviewer's own connection.
    EXPECT_EQ(StatusOf(reviewer, "T1").state, ExperimentState::Draft) << "nothing was signed";

    const auto reviewed = Sign(reviewer, "T1", SignatureMeaning::Reviewed, &error, kReviewerPassword);
    ASSERT_TRUE(reviewed) << error.toStdString();
    EXPECT_EQ(reviewed->user.login, kReviewer);
    EXPECT_EQ(reviewed->user.fullName, "Zhang Min");
    EXPECT_EQ(reviewed->identityCheck, kIdentityPassword);
    const auto released = Sign(reviewer, "T1", SignatureMeaning::Released, &error, kReviewerPassword);
    ASSERT_TRUE(released) << error.toStdString();
    EXPECT_EQ(StatusOf(m_technician, "T1").state, ExperimentState::Released);
    // Both entries are stamped by the server's clock, so their order holds across connections and
    // machines.
    EXPECT_GE(released->RecordedAt(), reviewed->RecordedAt()) << "the server's clock";

    experiment.sectionText += "Tester=Wang\r\n";
    // Signed content changed by a plain save is refused on a server too, the same as on SQLite.
    EXPECT_FALSE(m_technician.AddRevision(experiment, {RevisionKind::Saved, {}}));
    EXPECT_TRUE(m_technician.LastError().contains("amendment")) << m_technician.LastError().toStdString();
    ASSERT_TRUE(m_technician.AddRevision(experiment, {RevisionKind::Amended, "tester added"}))
        << m_technician.LastError().toStdString();
    EXPECT_EQ(StatusOf(reviewer, "T1").state, ExperimentState::Amended);
    EXPECT_TRUE(Intact(m_technician));
}

TEST_F(LabServerTest, AReviewerWhoCalculatedReleasesOnlyWhenTheLabAllowsIt)
{
    RecordStore reviewer;
    ASSERT_TRUE(reviewer.Open(As(kReviewer))) << reviewer.LastError().toStdString();
    ASSERT_TRUE(reviewer.AddRevision(MakeExperiment("R1", kJune3, "PRRS", "L1"), {RevisionKind::Calculated, {}}));
    QString error;
    // The reviewer calculated R1, so releasing it is refused until the owner allows self-release.
    EXPECT_FALSE(Sign(reviewer, "R1", SignatureMeaning::Released, &error, kReviewerPassword));
    EXPECT_TRUE(error.contains("ran the calculation")) << error.toStdString();
    EXPECT_FALSE(SetSelfReleaseAllowed(reviewer, true, &error)) << "a lab role cannot change the setting";
    EXPECT_TRUE(error.contains("permission denied")) << error.toStdString();
    ASSERT_TRUE(SetSelfReleaseAllowed(m_ownerStore, true, &error)) << error.toStdString();
    EXPECT_TRUE(Sign(reviewer, "R1", SignatureMeaning::Released, &error, kReviewerPassword)) << error.toStdString();
}

TEST_F(LabServerTest, TheServerRefusesALabRoleChangingTheRecords)
{
    ASSERT_TRUE(m_technician.AddRevision(MakeExperiment("T1", kJune3, "PRRS", "L1")));
    // Each statement goes straight to the server as the technician, bypassing the program; the
    // expected text is part of the server's refusal. The last one writes a release signature under
    // the reviewer's name while connected as the technician.
    const std::pair<QString, const char*> refused[] = {
        {"UPDATE experiments SET tester = 'x'", "permission denied"},
        {"UPDATE experiments SET is_latest = 0", "permission denied"},
        {"DELETE FROM experiments", "permission denied"},
        {"UPDATE result_rows SET judgment = '-'", "permission denied"},
        {"DELETE FROM result_rows", "permission denied"},
        {"UPDATE audit_trail SET reason = 'x'", "permission denied"},
        {"DELETE FROM audit_trail", "permission denied"},
        {"TRUNCATE audit_trail", "permission denied"},
        {"INSERT INTO audit_trail (order_id, experiment_id, revision, kind, acting_user, user_name, recorded_at,"
         " reason, meaning, identity_check, content_hash, previous_hash, hash, store_previous, chain_hash)"
         " SELECT order_id, id, revision, 'signed', 'lab_rev', 'Zhang Min', corvane_audit_now(), '', 'released',"
         " 'password', '', '', '', '', '' FROM experiments",
         "names the role that is connected"},
    };
    // A separate connection with its own name and no password, which libpq reads from the password
    // file.
    const auto tryAs = [this](const QString& role, const QString& statement) {
        QString error;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "lab-role");
            const RecordLocation location = As(role);
            db.setHostName(location.host);
            db.setPort(location.port);
            db.setDatabaseName(location.database);
            db.setUserName(location.user);
            QSqlQuery query(db);
            if (!db.open())
                error = db.lastError().text();
            else if (!query.exec(statement))
                error = query.lastError().text();
            // The query is reset and the connection closed inside the scope, so that no QSqlQuery
            // or QSqlDatabase still uses the connection when removeDatabase runs.
            query = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase("lab-role");
        return error;
    };
    for (const auto& [statement, reason] : refused) {
        SCOPED_TRACE(statement.toStdString());
        const QString error = tryAs(kTechnician, statement);
        EXPECT_TRUE(error.contains(reason)) << error.toStdString();
    }

    // A grant made by mistake still meets the trigger; setting the roles up again takes it back.
    QString why;
    {
        // The owner gives the technician rights that the role setup withholds; the server's
        // triggers must then refuse the change instead.
        SideConnection owner(m_owner);
        ASSERT_EQ(owner.Exec(QStringLiteral("GRANT UPDATE, DELETE ON experiments, audit_trail TO %1")
                                 .arg(AuditSchema::kTechnicianRole)),
                  QString());
    }
    EXPECT_TRUE(tryAs(kTechnician, "UPDATE experiments SET tester = 'x'").contains("append-only"));
    EXPECT_TRUE(tryAs(kTechnician, "DELETE FROM audit_trail").contains("append-only"));
    // Setting the roles up again with empty lists takes the extra grant back, so the refusal is
    // again one of permission.
    ASSERT_TRUE(SetUpLabRoles(m_ownerStore, {}, &why)) << why.toStdString();
    EXPECT_TRUE(tryAs(kTechnician, "UPDATE experiments SET tester = 'x'").contains("permission denied"));
    EXPECT_TRUE(Intact(m_technician));
}

// Runs statements in order in one transaction of a role; the error of the first that fails, empty when all ran.
QString RunAs(const RecordLocation& location, const QStringList& statements)
{
    // If the connection fails, its error is kept and no statement runs.
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "lab-session");
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setDatabaseName(location.database);
        db.setUserName(location.user);
        QSqlQuery query(db);
        if (!db.open())
            error = db.lastError().text();
        // After the first failure every later statement is skipped, COMMIT included, so the
        // connection closes with the transaction open and PostgreSQL rolls it back; nothing of a
        // refused attempt stays.
        for (const QString& statement : QStringList{"BEGIN"} + statements + QStringList{"COMMIT"}) {
            if (error.isEmpty() && !query.exec(statement))
                error = query.lastError().text();
        }
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("lab-session");
    return error;
}

// An entry of the trail as plain SQL writes it, with everything the server checks as the server wants it.
QString EntrySql(const QString& orderId, const QString& kind, const QString& meaning, const QString& identity)
{
    // Copies order ID, experiment ID and revision from the highest revision of the order; the
    // acting user is the connected role. The previous hash is the order's last entry hash, and the
    // store's previous value is the last chain hash overall. %1 is the order ID, %2 the kind, %3
    // the meaning and %4 the identity check.
    return QStringLiteral(
               "INSERT INTO public.audit_trail (order_id, experiment_id, revision, kind, acting_user, user_name,"
               " recorded_at, reason, meaning, identity_check, content_hash, previous_hash, hash, store_previous,"
               " chain_hash) SELECT order_id, id, revision, '%2', session_user, public.corvane_user_name(),"
               " public.corvane_audit_now(), '', '%3', '%4', '', COALESCE((SELECT hash FROM public.audit_trail"
               " WHERE order_id = '%1' ORDER BY id DESC LIMIT 1), ''), 'forged', COALESCE((SELECT chain_hash FROM"
               " public.audit_trail ORDER BY id DESC LIMIT 1), ''), 'forged' FROM public.experiments"
               " WHERE order_id = '%1' ORDER BY revision DESC LIMIT 1")
        .arg(orderId, kind, meaning, identity);
}

// A copy of the latest revision of an order ID as the next one, written with plain SQL.
QString NextRevisionSql(const QString& orderId)
{
    // Every column the program writes, with the same list as values, so the insert copies the
    // current row.
    QStringList columns = RecordColumns::Names(RecordColumns::Experiments(), RecordColumns::Pick::Written);
    QStringList values = columns;
    // The pattern is anchored, so only the column named exactly "revision" becomes "revision + 1".
    values.replaceInStrings(QRegularExpression("^revision$"), "revision + 1");
    return QStringLiteral("INSERT INTO public.experiments (%1) SELECT %2 FROM public.experiments"
                          " WHERE order_id = '%3' AND is_latest = 1")
        .arg(columns.join(", "), values.join(", "), orderId);
}

TEST_F(LabServerTest, PlainSqlOverALabRoleMeetsTheProgramsRulesOnTheServer)
{
    RecordStore reviewer;
    ASSERT_TRUE(reviewer.Open(As(kReviewer))) << reviewer.LastError().toStdString();
    ASSERT_TRUE(reviewer.AddRevision(MakeExperiment("OWN", kJune3, "PRRS", "L1"), {RevisionKind::Calculated, {}}));
    ASSERT_TRUE(m_technician.AddRevision(MakeExperiment("S1", kJune3, "PRRS", "L1"), {RevisionKind::Calculated, {}}));
    ASSERT_TRUE(m_technician.AddRevision(MakeExperiment("T1", kJune3, "PRRS", "L1"), {RevisionKind::Calculated, {}}));
    QString error;
    ASSERT_TRUE(Sign(reviewer, "S1", SignatureMeaning::Released, &error, kReviewerPassword)) << error.toStdString();

    // Temporary tables with the names of real ones: an unqualified name in the session finds the
    // temporary table first, while EntrySql names public tables explicitly.
    const QString shadowSettings = "CREATE TEMP TABLE lab_settings (name TEXT, value TEXT);"
                                   " INSERT INTO lab_settings VALUES ('self_release', 'yes')";
    const QString shadowRevisions = "CREATE TEMP TABLE experiments (id BIGINT, order_id TEXT, is_latest INTEGER)";
    // Each case names the attempt, the role, the statements run in one transaction and the text
    // the refusal must contain.
    const struct
    {
        const char* name;
        QString role;
        QStringList statements;
        const char* refusal;
    } cases[] = {
        {"self-release through a table of the session",
         kReviewer,
         {shadowSettings, EntrySql("OWN", "signed", "released", "password")},
         "ran the calculation"},
        {"an older revision kept current through a table of the session",
         kTechnician,
         {shadowRevisions, NextRevisionSql("T1"), EntrySql("T1", "saved", "", "")},
         ""},
        {"a released experiment changed without an amendment",
         kTechnician,
         {NextRevisionSql("S1"), EntrySql("S1", "saved", "", "")},
         "needs an amendment"},
        {"an amendment without a reason",
         kTechnician,
         {NextRevisionSql("S1"), EntrySql("S1", "amended", "", "")},
         "needs a reason"},
        {"a revision without its entry", kTechnician, {NextRevisionSql("S1")}, "has no audit entry"},
        {"revisions adopted by a lab role",
         kTechnician,
         {NextRevisionSql("T1"), EntrySql("T1", "adopted", "", "")},
         "only the owner"},
    };
    // Setting the roles up took temporary tables from them; a server that keeps them (the database's owner did not
    // set the roles up) still keeps the rules.
    EXPECT_TRUE(RunAs(As(kTechnician), {"CREATE TEMP TABLE t (a INTEGER)"}).contains("permission denied"));
    {
        SideConnection owner(m_owner);
        // Gives both roles temporary tables back, so the shadow tables can be created and the
        // rules are tested without that barrier.
        ASSERT_EQ(owner.Exec(QStringLiteral("GRANT TEMPORARY ON DATABASE %1 TO %2, %3")
                                 .arg(m_owner.database, kTechnician, kReviewer)),
                  QString());
    }
    for (const auto& attempt : cases) {
        SCOPED_TRACE(attempt.name);
        // RunAs returns the first error, which has to come from the server's rules, not from a
        // failing connection.
        const QString refused = RunAs(As(attempt.role), attempt.statements);
        EXPECT_TRUE(refused.contains(attempt.refusal)) << refused.toStdString();
    }
    SideConnection owner(m_owner);
    // Exec gives an empty string on success; the block raises when T1 has other than one current
    // revision, which checks the attempt whose refusal text is not fixed.
    EXPECT_EQ(owner.Exec("DO $$ BEGIN IF (SELECT COUNT(*) FROM experiments WHERE order_id = 'T1' AND is_latest = 1)"
                         " <> 1 THEN RAISE EXCEPTION 'T1 has more than one current revision'; END IF; END $$"),
              QString());
    // No attempt changed the released experiment's state.
    EXPECT_EQ(StatusOf(m_technician, "S1").state, ExperimentState::Released);
}

TEST_F(LabServerTest, AnOlderDatabaseIsUpgradedByTheOwnerNeverHalfWayByALabRole)
{
    const RecordLocation older = m_server->NewDatabase();
    // Returns for each statement the first value of its first row, or the error text; a statement
    // without rows gives its error text, whatever that is.
    const auto ownerRun = [&older](const QStringList& statements) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "older-owner");
        db.setHostName(older.host);
        db.setPort(older.port);
        db.setDatabaseName(older.database);
        db.setUserName(older.user);
        QStringList results;
        if (db.open()) {
            for (const QString& statement : statements) {
                QSqlQuery query(db);
                results << (query.exec(statement) && query.next() ? query.value(0).toString()
                                                                  : query.lastError().text());
            }
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("older-owner");
        return results;
    };
    // The database as the previous version left it, with the grants a lab gave its role then.
    QStringList statements = RecordSchema::Migrations(RecordLocation::Engine::Postgres).constFirst();
    statements << "CREATE TABLE schema_version (version INTEGER NOT NULL)"
               << "INSERT INTO schema_version (version) VALUES (1)"
               << QStringLiteral("GRANT SELECT, INSERT ON ALL TABLES IN SCHEMA public TO %1").arg(kTechnician)
               << QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO %1").arg(kTechnician);
    ownerRun(statements);
    const QStringList version = {"SELECT MAX(version) FROM schema_version"};
    ASSERT_EQ(ownerRun(version), QStringList{"1"});

    RecordLocation asTechnician = older;
    asTechnician.user = kTechnician;
    RecordStore technician;
    // A lab role may not upgrade, so opening fails and leaves the store closed.
    EXPECT_FALSE(technician.Open(asTechnician));
    EXPECT_FALSE(technician.IsOpen());
    EXPECT_TRUE(technician.LastError().contains("only its owner can")) << technician.LastError().toStdString();
    // The version still reading 1 shows the refused upgrade left nothing half done.
    EXPECT_EQ(ownerRun(version), QStringList{"1"}) << "nothing of the upgrade stays behind";

    RecordStore owner;
    ASSERT_TRUE(owner.Open(older)) << owner.LastError().toStdString();
    // The owner's open runs the upgrade through to the latest version.
    EXPECT_EQ(owner.SchemaVersion(), RecordSchema::LatestVersion(RecordLocation::Engine::Postgres));
}

TEST_F(LabServerTest, KillingTheSignerLeavesEachSignatureWholeOrAbsent)
{
    // The child opens its store with the password file, as the program does, and signs with the password typed.
    KillWhileSigning(As(kReviewer), m_technician, kReviewerPassword);
}

} // namespace
