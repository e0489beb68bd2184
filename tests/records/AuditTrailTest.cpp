// The audit trail on both engines, driven as the tables' owner: what each revision records, the check of every
// hash after changes made behind the program's back, and the upgrade of a database made before the trail.
#include "PostgresServer.h"
#include "StoreFixture.h"

#include "records/AuditTrail.h"
#include "records/RecordSchema.h"
#include "records/RecordWriter.h"
#include "support/GTestQt.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// One fixed test date, passed to every MakeExperiment call in this file.
const QDateTime kJune3 = QDateTime(QDate(2024, 6, 3), QTime(9, 30));

// A connection beside the store, as sqlite3 or psql would open it with the owner's rights.
class OwnerConnection final
{
public:
    // Picks the Qt driver by engine: SQLite takes the file path as its database name, PostgreSQL
    // the database name. Host, port and user are set either way. A failed open is only a nonfatal
    // failure, so later Exec calls return the driver's error text. The connection name is fixed,
    // so only one OwnerConnection may exist at a time; the tests keep each one in its own block.
    explicit OwnerConnection(const RecordLocation& location)
    {
        const bool sqlite = location.engine == RecordLocation::Engine::Sqlite;
        m_db = QSqlDatabase::addDatabase(sqlite ? "QSQLITE" : "QPSQL", "audit-owner");
        m_db.setDatabaseName(sqlite ? location.path : location.database);
        m_db.setHostName(location.host);
        m_db.setPort(location.port);
        m_db.setUserName(location.user);
        if (!m_db.open())
            ADD_FAILURE() << m_db.lastError().text().toStdString();
    }
    // The handle is reset before removeDatabase because Qt warns, and keeps the connection, while
    // a QSqlDatabase for that name is still alive.
    ~OwnerConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase("audit-owner");
    }
    // The error text, empty when the statement ran.
    QString Exec(const QString& statement)
    {
        QSqlQuery query(m_db);
        return query.exec(statement) ? QString() : query.lastError().text() + QStringLiteral(" ");
    }

private:
    QSqlDatabase m_db;
};

// Parameterized by engine through StoreFixture; m_store, m_location and m_folder come from the
// fixture.
class AuditTrailTest : public StoreFixture
{
protected:
    // A fresh AuditTrail from the store on each call.
    AuditTrail Trail() { return m_store.Trail(); }

    // The login every entry in these tests must carry: the local acting user on SQLite, a fixed
    // role name on PostgreSQL.
    QString Me() const
    {
        return GetParam() == RecordLocation::Engine::Sqlite ? LocalActingUser().login : QStringLiteral("corvane_test");
    }

    // On failure it records a nonfatal failure with the trail's own error and returns an empty
    // list, so the test goes on and fails at its next check. The error is read from the same trail
    // object that failed.
    QVector<HistoryItem> History(const QString& orderId)
    {
        AuditTrail trail = Trail();
        const auto history = trail.History(orderId);
        EXPECT_TRUE(history) << trail.LastError().toStdString();
        return history.value_or(QVector<HistoryItem>());
    }

    // Same pattern as History: a default report, which later checks reject, when Verify itself
    // fails.
    VerifyReport Verify()
    {
        AuditTrail trail = Trail();
        const auto report = trail.Verify();
        EXPECT_TRUE(report) << trail.LastError().toStdString();
        return report.value_or(VerifyReport());
    }
};

// Turns each entry into its key in history order, so a whole sequence compares in one EXPECT_EQ.
QStringList Kinds(const QVector<HistoryItem>& history)
{
    QStringList kinds;
    for (const HistoryItem& item : history)
        kinds << RevisionKindKey(item.entry.kind);
    return kinds;
}

// A gets revisions 1 to 3, a deletion, then revision 4. The five entries are checked for user,
// time, hash chain, reason and field changes.
TEST_P(AuditTrailTest, EveryRevisionNamesWhoWhenWhatAndWhy)
{
    StoredExperiment experiment = MakeExperiment("A", kJune3, "PRRS", "L1");
    // A revision requested as Calculated is the first of A, and its entry is expected as
    // "created".
    ASSERT_TRUE(m_store.AddRevision(experiment, {RevisionKind::Calculated, {}})) << m_store.LastError().toStdString();
    experiment.sectionText += "Tester=Wang\r\n";
    ASSERT_TRUE(m_store.AddRevision(experiment, {RevisionKind::Saved, {}}));
    experiment.sectionText.replace("Tester=Wang", "Tester=Wang Fang");
    // The reason carries surrounding spaces on purpose; the entry must keep it trimmed.
    ASSERT_TRUE(m_store.AddRevision(experiment, {RevisionKind::Amended, "  typo in the name "}));
    ASSERT_TRUE(m_store.MarkDeleted({"A"}));
    // Deleting an already deleted experiment still succeeds but adds no entry; the five kinds
    // below hold only if no second "deleted" appears.
    ASSERT_TRUE(m_store.MarkDeleted({"A"})) << "deleting again adds nothing";
    experiment.sectionText += "Remark=back\r\n";
    // No kind given after a deletion: the entry is expected as "restored" and the state as Draft
    // again.
    ASSERT_TRUE(m_store.AddRevision(experiment));

    const QVector<HistoryItem> history = History("A");
    EXPECT_EQ(Kinds(history), (QStringList{"created", "saved", "amended", "deleted", "restored"}));
    ASSERT_EQ(history.size(), 5);
    // Starts empty because the first entry of an experiment has no predecessor. Each later entry
    // must point at the hash of the entry just before it.
    QString previous;
    for (const HistoryItem& item : history) {
        EXPECT_EQ(item.entry.user.login, Me());
        EXPECT_TRUE(item.entry.RecordedAt().isValid()) << item.entry.recordedAt.toStdString();
        EXPECT_EQ(item.entry.hash.size(), 64);
        EXPECT_EQ(item.entry.previousHash, previous) << "one chain per experiment";
        previous = item.entry.hash;
    }
    EXPECT_EQ(history[2].entry.reason, "typo in the name");
    // Revisions run created 1, saved 2, amended 3. The deletion refers to 3 without a new
    // revision, and the restore makes 4.
    EXPECT_EQ(history[3].entry.revision, 3) << "the deletion concerns the revision that was current";
    EXPECT_EQ(history[4].entry.revision, 4);
    // Changes are per section key. Adding "Tester=Wang" gives one change from an empty value to
    // "Wang".
    ASSERT_EQ(history[1].changes.size(), 1);
    EXPECT_EQ(history[1].changes[0].key, "Tester");
    EXPECT_EQ(history[1].changes[0].before, "");
    EXPECT_EQ(history[1].changes[0].after, "Wang");
    ASSERT_EQ(history[2].changes.size(), 1);
    EXPECT_EQ(history[2].changes[0].before, "Wang");
    EXPECT_EQ(history[2].changes[0].after, "Wang Fang");
    // A created entry has no earlier revision to compare with, so it lists no changes.
    EXPECT_TRUE(history[0].changes.isEmpty());

    const auto status = Trail().Status("A");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->state, ExperimentState::Draft);
    EXPECT_EQ(status->revision, 4);
    // The status fingerprint is the first 12 characters of the hash of the latest entry, here the
    // restore.
    EXPECT_EQ(status->Fingerprint(), history[4].entry.hash.left(12));
    // An order id with no revisions gives an empty result, not an error.
    EXPECT_FALSE(Trail().Status("unknown"));
    const VerifyReport report = Verify();
    EXPECT_TRUE(report.Intact());
    // The report counts stored revisions and entries: A's revisions 1 to 4 make 4, and the five
    // entries include the deletion, which has no revision of its own.
    EXPECT_EQ(report.experiments, 4);
    EXPECT_EQ(report.entries, 5);
}

// One edit made directly in the database, and the problem Verify must report for it. Every case is
// applied to a fresh database.
struct Tampering
{
    const char* name;
    QStringList statements;
    QString orderId; // what verify must name
    int revision;
    // A fragment that must appear in the reported problem's text.
    const char* what;
};

// Result rows point at the experiment row id, so this subquery finds the id of A's revision 1.
const QString kRevision1OfA = QStringLiteral("(SELECT id FROM experiments WHERE order_id = 'A' AND revision = 1)");

// Each case names the order id and revision that must be reported. Removing A's first entry must
// be reported at revision 2, whose entry then comes first. Removing every row of B leaves the
// break to be reported at C revision 1. The flag edits change which revision lists show without
// writing an entry.
const Tampering kTamperings[] = {
    {"ResultChanged",
     {"UPDATE result_rows SET judgment = '-' WHERE row_index = 2 AND experiment_id = " + kRevision1OfA},
     "A",
     1,
     "stored revision does not match"},
    {"ResultRemoved",
     {"DELETE FROM result_rows WHERE row_index = 3 AND experiment_id = " + kRevision1OfA},
     "A",
     1,
     "stored revision does not match"},
    {"SectionChanged",
     {"UPDATE experiments SET section_text = section_text || 'Tester=X' WHERE order_id = 'B'"},
     "B",
     1,
     "stored revision does not match"},
    {"ControlAverageChanged",
     {"UPDATE experiments SET positive_od = 1.25 WHERE order_id = 'B'"},
     "B",
     1,
     "stored revision does not match"},
    {"EntryRewritten",
     {"UPDATE audit_trail SET acting_user = 'someone' WHERE order_id = 'B'"},
     "B",
     1,
     "created entry"},
    {"EntryRemoved",
     {"DELETE FROM audit_trail WHERE order_id = 'A' AND revision = 1"},
     "A",
     2,
     "entry before its saved entry"},
    {"RevisionRemoved",
     {"DELETE FROM audit_trail WHERE order_id = 'B'",
      "DELETE FROM result_rows WHERE experiment_id IN"
      " (SELECT id FROM experiments WHERE order_id = 'B')",
      "DELETE FROM experiments WHERE order_id = 'B'"},
     "C",
     1,
     "store's chain breaks"},
    // The flags that decide what the lists show, changed without a trail entry.
    {"OlderRevisionMadeCurrent",
     {"UPDATE experiments SET is_latest = CASE revision WHEN 1 THEN 1 ELSE 0 END WHERE order_id = 'A'"},
     "A",
     1,
     "marked current although revision 2"},
    {"ExperimentHidden", {"UPDATE experiments SET deleted = 1 WHERE order_id = 'B'"}, "B", 1, "marked deleted without"},
    {"DeletionUndone", {"UPDATE experiments SET deleted = 0 WHERE order_id = 'D'"}, "D", 1, "deletes it but"},
};

// Every tampering case runs on its own new database holding A (revisions 1 and 2), B, C and a
// deleted D.
TEST_P(AuditTrailTest, VerifyNamesEveryRevisionChangedBehindTheProgramsBack)
{
    const StoredExperiment a = MakeExperiment("A", kJune3, "PRRS", "L1");
    StoredExperiment a2 = a;
    a2.sectionText += "Tester=Wang\r\n";
    const QVector<StoredExperiment> experiments = {a, a2, MakeExperiment("B", kJune3, "PRRS", "L1"),
                                                   MakeExperiment("C", kJune3, "CSFV", "L2"),
                                                   MakeExperiment("D", kJune3, "CSFV", "L2")};
    // SQLite gets a new file named after the case, PostgreSQL a new database from the shared
    // server. No case sees another's edits.
    const bool sqlite = GetParam() == RecordLocation::Engine::Sqlite;
    for (const Tampering& tampering : kTamperings) {
        SCOPED_TRACE(tampering.name);
        RecordLocation location = m_location;
        if (sqlite) {
            location.path = m_folder.filePath(QStringLiteral("%1.sqlite").arg(tampering.name));
        } else {
            QString why;
            location = SharedPostgresServer(&why)->NewDatabase();
        }
        // A store separate from the fixture's, opened on this case's database.
        RecordStore store;
        ASSERT_TRUE(store.Open(location)) << store.LastError().toStdString();
        for (const StoredExperiment& experiment : experiments)
            ASSERT_TRUE(store.AddRevision(experiment)) << store.LastError().toStdString();
        // D is deleted so the DeletionUndone case has a deletion to revert.
        ASSERT_TRUE(store.MarkDeleted({"D"})) << store.LastError().toStdString();
        AuditTrail trail = store.Trail();
        // The chain must verify as intact before the edit, so any problem found afterwards comes
        // from the edit.
        ASSERT_TRUE(trail.Verify()->Intact());
        {
            // Scoped so the owner connection is closed and its fixed name removed before Verify
            // runs and before the next case opens another.
            OwnerConnection owner(location);
            if (sqlite) {
                // Only SQLite is expected to refuse; its triggers are then dropped, with IF EXISTS
                // so an absent trigger is no failure. On PostgreSQL the owner's statements run as
                // given.
                EXPECT_TRUE(owner.Exec(tampering.statements.first()).contains("append-only"))
                    << "SQLite's triggers refuse the change";
                for (const char* trigger : {"experiments_no_update", "experiments_no_delete", "result_rows_no_update",
                                            "result_rows_no_delete", "audit_trail_no_update", "audit_trail_no_delete",
                                            "experiments_list_flags"})
                    ASSERT_EQ(owner.Exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(trigger)), "");
            }
            for (const QString& statement : tampering.statements)
                ASSERT_EQ(owner.Exec(statement), "") << statement.toStdString();
        }
        // The trail created before the edit is reused; it must read the edited rows.
        const auto report = trail.Verify();
        ASSERT_TRUE(report) << trail.LastError().toStdString();
        EXPECT_FALSE(report->Intact());
        // Passes if any one problem matches order id, revision and text fragment together. On
        // failure the message shows the first problem or says there was none.
        bool named = false;
        for (const ChainProblem& problem : report->problems) {
            named = named || (problem.orderId == tampering.orderId && problem.revision == tampering.revision &&
                              problem.what.contains(tampering.what));
        }
        EXPECT_TRUE(named) << (report->problems.isEmpty() ? std::string("no problem")
                                                          : report->problems.constFirst().what.toStdString());
    }
}

TEST_P(AuditTrailTest, AnEmptyTextIsNeitherNullNorANumber)
{
    // S2 of the curve experiment lies beyond the curve: no concentration (NULL); its remark is empty.
    ASSERT_TRUE(m_store.AddRevision(MakeCurveExperiment("K", kJune3))) << m_store.LastError().toStdString();
    // The unedited experiment must verify as intact first.
    ASSERT_TRUE(Verify().Intact());
    const bool sqlite = GetParam() == RecordLocation::Engine::Sqlite;
    // Result rows are numbered from 0; row_index 3 is the row the comment above calls S2.
    const QString s2 = "experiment_id = (SELECT id FROM experiments WHERE order_id = 'K') AND row_index = 3";
    // Each engine takes the change its column types allow: SQLite an empty text in a column of numbers, PostgreSQL
    // a NULL for an empty text.
    const QStringList statements = sqlite ? QStringList{"DROP TRIGGER result_rows_no_update",
                                                        "UPDATE result_rows SET concentration = '' WHERE " + s2}
                                          : QStringList{"ALTER TABLE result_rows ALTER COLUMN remark DROP NOT NULL",
                                                        "UPDATE result_rows SET remark = NULL WHERE " + s2};
    {
        // For SQLite the trigger drop must come before the update, or the update is refused.
        OwnerConnection owner(m_location);
        for (const QString& statement : statements)
            ASSERT_EQ(owner.Exec(statement), "") << statement.toStdString();
    }
    const VerifyReport report = Verify();
    // Exactly one problem, a hash mismatch on K. The hash must therefore tell an empty text apart
    // from a NULL and from a number.
    ASSERT_EQ(report.problems.size(), 1);
    EXPECT_EQ(report.problems[0].orderId, "K");
    EXPECT_TRUE(report.problems[0].what.contains("does not match its hash"));
    // On SQLite reading K must fail, and the error must name the concentration column rather than
    // read the empty text as 0.
    if (sqlite) {
        EXPECT_FALSE(m_store.Latest("K")) << "an empty text where a number belongs is damage, never 0";
        EXPECT_TRUE(m_store.LastError().contains("concentration")) << m_store.LastError().toStdString();
    }
}

// Builds a database by hand at schema version 1 with no trail, then opens it with the store.
TEST_P(AuditTrailTest, AnOlderDatabaseIsUpgradedWithItsRevisionsAdopted)
{
    // Closes the fixture's store; this test opens its own store on a separate database.
    m_store.Close();
    RecordLocation older = m_location;
    if (GetParam() == RecordLocation::Engine::Sqlite) {
        older.path = m_folder.filePath("older.sqlite");
    } else {
        QString why;
        older = SharedPostgresServer(&why)->NewDatabase();
    }
    {
        OwnerConnection owner(older);
        // The first migration's statements give the tables as version 1 had them; schema_version
        // is set to 1 by hand.
        QStringList statements = RecordSchema::Migrations(GetParam()).constFirst();
        statements << "CREATE TABLE schema_version (version INTEGER NOT NULL)"
                   << "INSERT INTO schema_version (version) VALUES (1)";
        const QString columns =
            "INSERT INTO experiments (order_id, revision, is_latest, deleted, recorded_at, test_date, product_code,"
            " kit_name, kit_brand, kit_lot, test_method, tester, reviewer, method_index, sample_count,"
            " sample_repeats, positive_repeats, negative_repeats, blank_repeats, validity, result_samples,"
            " search_text, section_text) VALUES ";
        // 'old' has revisions 1 and 2, with 2 current and Tester changed from Li to Li Wei. 'gone'
        // has one revision that is current and deleted. Result rows are added only for the two
        // rows of 'old'.
        statements << columns + "('old', 1, 0, 0, '2023-01-01T08:00:00.000Z', '2023-01-01 08:00:00', 'P', 'PRRS',"
                                " 'C', 'L1', 'ELISA', 'Li', 'Wang', 0, '1', '1', '2', '2', '0', 1, 1, 'prrs',"
                                " '[old]\r\nTester=Li\r\n')"
                   << columns + "('old', 2, 1, 0, '2023-01-02T08:00:00.000Z', '2023-01-01 08:00:00', 'P', 'PRRS',"
                                " 'C', 'L1', 'ELISA', 'Li Wei', 'Wang', 0, '1', '1', '2', '2', '0', 1, 1, 'prrs',"
                                " '[old]\r\nTester=Li Wei\r\n')"
                   << columns + "('gone', 1, 1, 1, '2023-01-03T08:00:00.000Z', '2023-01-03 08:00:00', 'P', 'PRRS',"
                                " 'C', 'L1', 'ELISA', 'Li', 'Wang', 0, '1', '1', '2', '2', '0', 0, 0, 'prrs',"
                                " '[gone]\r\n')"
                   << "INSERT INTO result_rows (experiment_id, row_index, sample_id, wells, average_od, value,"
                      " judgment, remark) SELECT id, 0, 'S1', 'A1', '0.5000', '0.40', '+', '' FROM experiments"
                      " WHERE order_id = 'old'";
        for (const QString& statement : statements)
            ASSERT_EQ(owner.Exec(statement), "") << statement.toStdString();
    }
    RecordStore store;
    // Opening must run the remaining migrations, so the version read back is the latest for the
    // engine.
    ASSERT_TRUE(store.Open(older)) << store.LastError().toStdString();
    EXPECT_EQ(store.SchemaVersion(), RecordSchema::LatestVersion(GetParam()));
    EXPECT_EQ(store.Revisions("old")->size(), 2) << "the older revisions stay readable";
    AuditTrail trail = store.Trail();
    const auto old = trail.History("old");
    ASSERT_TRUE(old);
    // Each existing revision gets an "adopted" entry. A revision already flagged deleted gets a
    // "deleted" entry after its own.
    EXPECT_EQ(Kinds(*old), (QStringList{"adopted", "adopted"}));
    // Revision 2 differs from revision 1 only in Tester, hence one change.
    EXPECT_EQ(old->at(1).changes.size(), 1) << "the fields the older revision changed";
    const auto gone = trail.History("gone");
    ASSERT_TRUE(gone);
    EXPECT_EQ(Kinds(*gone), (QStringList{"adopted", "deleted"}));
    const auto report = trail.Verify();
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->Intact());
    // Two revisions of 'old' plus one of 'gone'.
    EXPECT_EQ(report->experiments, 3);

    // A revision added after the upgrade extends the adopted chain as "saved" and keeps it intact.
    ASSERT_TRUE(store.AddRevision(MakeExperiment("old", kJune3, "PRRS", "L1")));
    EXPECT_EQ(Kinds(*trail.History("old")).last(), "saved");
    EXPECT_TRUE(trail.Verify()->Intact());
}

// A single Import call with ten experiments, checked for per-item outcomes, chains, listing and
// exact round-trips of awkward values.
TEST_P(AuditTrailTest, AnImportOfManyExperimentsAtOnceKeepsEveryChain)
{
    using Outcome = RecordWriter::ImportOutcome;
    // Appends a Tester line, so the result differs from the plain experiment with the same order
    // id.
    const auto changed = [](const QString& orderId, const QString& tester) {
        StoredExperiment experiment = MakeExperiment(orderId, kJune3, "PRRS", "L1");
        experiment.sectionText += "Tester=" + tester + "\r\n";
        return experiment;
    };
    // Recorded before: A (to change), D (deleted), S (signed).
    for (const char* orderId : {"A", "D", "S"})
        ASSERT_TRUE(m_store.AddRevision(MakeExperiment(orderId, kJune3, "PRRS", "L1")))
            << m_store.LastError().toStdString();
    ASSERT_TRUE(m_store.MarkDeleted({"D"}));
    // Inside one transaction the chain is locked before S's signature is appended; the lambda's
    // result decides the transaction.
    ASSERT_TRUE(m_store.Connection().Transaction([this] {
        AuditTrail trail = Trail();
        return trail.LockChain() && trail.AppendSignature("S", SignatureMeaning::Reviewed, kIdentityLocal);
    })) << m_store.LastError().toStdString();

    // Six texts with quotes, braces, a backslash, a newline, an empty text and the word NULL. They
    // become the remarks of six samples and part of the order id.
    const QStringList oddTexts = {"NULL", "say \"hi\", {x}", "back\\slash", "two\nlines", "", "'quoted'"};
    StoredExperiment odd = MakeExperiment("Q \"1\", {2}\\", kJune3, "PRRS", "L1", 6, oddTexts);
    odd.sectionText += "Remark=" + oddTexts.join(u'|') + "\r\n";
    odd.calculation.blank = std::nullopt;
    // In doubles 0.1 + 0.2 is 0.30000000000000004, not 0.3; the exact comparison below checks that
    // this digit survives.
    odd.calculation.cv = 0.1 + 0.2;
    // Values SQLite gives back in another form than written (-0 as 0; a lone surrogate), so the hash cannot be taken
    // from what was written.
    StoredExperiment changedOnTheWay = MakeExperiment("Z", kJune3, "PRRS", "L1", 1, {QString(QChar(0xD800)) + "x"});
    changedOnTheWay.calculation.cv = -0.0;

    // One call as a batch of files gives it: each case is what a file of the batch holds.
    const struct
    {
        // One file's experiment and the outcome Import must report for it, by position.
        StoredExperiment experiment;
        Outcome outcome;
    } cases[] = {
        {changed("A", "Wang"), Outcome::Recorded},                            // a new revision of a recorded one
        {MakeExperiment("N", kJune3, "PRRS", "L1"), Outcome::Recorded},       // new
        {MakeExperiment("N", kJune3, "PRRS", "L1"), Outcome::AlreadyPresent}, // the same again, later in the batch
        {changed("N", "Li"), Outcome::Recorded},                              // then changed, still in the batch
        {changed("D", "Zhao"), Outcome::Recorded},                            // brings a deleted one back
        {changed("S", "Zhao"), Outcome::Signed},                              // a signed one changes only by amendment
        {MakeExperiment("A", kJune3, "PRRS", "L1"), Outcome::AlreadyPresent}, // held by an older revision
        {odd, Outcome::Recorded}, // texts that mean something to SQL or to the server's list syntax
        {MakeCurveExperiment("C", kJune3), Outcome::Recorded}, // result rows with concentrations and dilutions
        {changedOnTheWay, Outcome::Recorded},
    };
    QVector<StoredExperiment> experiments;
    QVector<Outcome> expected;
    // Split into parallel lists so the outcomes compare in one EXPECT_EQ.
    for (const auto& item : cases) {
        experiments << item.experiment;
        expected << item.outcome;
    }
    const auto outcomes = m_store.Writer().Import(experiments);
    ASSERT_TRUE(outcomes) << m_store.LastError().toStdString();
    EXPECT_EQ(*outcomes, expected);

    // A's second plain copy matched its revision 1 and added nothing, so A has only created and
    // saved. N likewise: the repeat was skipped and the changed copy saved.
    EXPECT_EQ(Kinds(History("A")), (QStringList{"created", "saved"}));
    EXPECT_EQ(Kinds(History("N")), (QStringList{"created", "saved"}));
    EXPECT_EQ(Kinds(History("D")), (QStringList{"created", "deleted", "restored"}));
    // A signed experiment is not revised by import: S gains no saved entry.
    EXPECT_EQ(Kinds(History("S")), (QStringList{"created", "signed"}));
    const auto latest = m_store.Latest("N");
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->sectionText, changed("N", "Li").sectionText) << "the last revision of the batch is the latest";
    // Seven order ids remain listed: A, D, S, N, the odd one, C and Z.
    EXPECT_EQ(m_store.Find({})->size(), 7) << "D is listed again";
    const auto stored = m_store.Latest(odd.facts.orderId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->sectionText, odd.sectionText);
    EXPECT_EQ(stored->calculation.cv, odd.calculation.cv) << "every digit of a number";
    // A blank average stored as absent must come back absent.
    EXPECT_FALSE(stored->calculation.blank);
    QStringList remarks;
    // Rows from index 2 on are the six samples whose remarks were the odd texts.
    for (const ResultRow& row : stored->calculation.rows.mid(2))
        remarks << row.remark;
    EXPECT_EQ(remarks, oddTexts);
    // The entries the import wrote carry the acting user like those written by AddRevision.
    for (const char* orderId : {"A", "N", "D"})
        EXPECT_EQ(History(orderId).constLast().entry.user.login, Me());
    const VerifyReport report = Verify();
    EXPECT_TRUE(report.Intact()) << (report.problems.isEmpty() ? "" : report.problems[0].what.toStdString());
    // Ten revisions: A 2, D 2, S 1, N 2, and one each for the odd experiment, C and Z.
    EXPECT_EQ(report.experiments, 10);
}

// Each test runs once per engine, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, AuditTrailTest,
                         ::testing::Values(RecordLocation::Engine::Sqlite, RecordLocation::Engine::Postgres),
                         EngineName);

} // namespace
