/*
 * Gives the record-store tests their database and data. SetUp picks the engine from the test
 * parameter, either an SQLite file in the fixture's temporary folder or a fresh database on the
 * shared PostgreSQL server, and opens m_store there. OpenAnother and SideConnection open further
 * connections to that same location. The remaining helpers build stored experiments, corrupt
 * files, and open the store named on a child program's command line.
 */
#include "StoreFixture.h"

#include "PostgresServer.h"
#include "experiment/ExperimentRecord.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

void StoreFixture::SetUp()
{
    if (GetParam() == RecordLocation::Engine::Sqlite) {
        ASSERT_TRUE(m_folder.isValid());
        m_location.path = m_folder.filePath(QStringLiteral("records.sqlite"));
    } else {
        QString why;
        PostgresServer* server = SharedPostgresServer(&why);
        // Only a "not installed" reason skips; any other failure to get the server fails the test
        // at the next assertion.
        if (!server && why.contains(QLatin1String("not installed")))
            GTEST_SKIP() << why.toStdString();
        ASSERT_NE(server, nullptr) << why.toStdString();
        m_location = server->NewDatabase();
    }
    // An assertion failing in SetUp ends the test before its body runs.
    ASSERT_TRUE(m_store.Open(m_location)) << m_store.LastError().toStdString();
}

std::unique_ptr<RecordStore> StoreFixture::OpenAnother() const
{
    auto store = std::make_unique<RecordStore>();
    // The failure is recorded, but the unopened store is still returned and the test goes on with
    // it.
    if (!store->Open(m_location))
        ADD_FAILURE() << store->LastError().toStdString();
    return store;
}

SideConnection::SideConnection(const RecordLocation& location)
{
    // Qt keys connections by name, and adding one under an existing name replaces it, so each side
    // connection gets its own numbered name.
    static int counter = 0;
    m_name = QStringLiteral("side-connection-%1").arg(++counter);
    const bool sqlite = location.engine == RecordLocation::Engine::Sqlite;
    m_db = QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), m_name);
    // SQLite takes the file path as its database name, PostgreSQL the database name; host, port
    // and user matter only to the PostgreSQL driver.
    m_db.setDatabaseName(sqlite ? location.path : location.database);
    m_db.setHostName(location.host);
    m_db.setPort(location.port);
    m_db.setUserName(location.user);
    if (!m_db.open())
        ADD_FAILURE() << m_db.lastError().text().toStdString();
}

SideConnection::~SideConnection()
{
    // The handle must be dropped before removeDatabase, or Qt warns that the connection is still
    // in use.
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QString SideConnection::Exec(const QString& statement)
{
    QSqlQuery query(m_db);
    return query.exec(statement) ? QString() : query.lastError().text() + QStringLiteral(" ");
}

std::string EngineName(const ::testing::TestParamInfo<RecordLocation::Engine>& info)
{
    return info.param == RecordLocation::Engine::Sqlite ? "SQLite" : "PostgreSQL";
}

StoredExperiment MakeExperiment(const QString& orderId, const QDateTime& testDate, const QString& kitName,
                                const QString& kitLot, int samples, const QStringList& remarks)
{
    StoredExperiment experiment;
    ExperimentFacts& facts = experiment.facts;
    facts.orderId = orderId;
    facts.testDate = testDate;
    // For example, kit "Progesterone" gives product code "PC-Pro".
    facts.productCode = QStringLiteral("PC-") + kitName.left(3);
    facts.kitName = kitName;
    facts.kitBrand = QStringLiteral("Corvane");
    facts.kitLot = kitLot;
    facts.testMethod = QStringLiteral("ELISA");
    facts.tester = QStringLiteral("Li Wei");
    facts.reviewer = QStringLiteral("Zhang Min");
    facts.methodIndex = 0;
    facts.sampleCount = QString::number(samples);
    facts.sampleRepeats = QStringLiteral("1");
    facts.positiveRepeats = QStringLiteral("2");
    facts.negativeRepeats = QStringLiteral("2");
    facts.blankRepeats = QStringLiteral("0");
    StoredCalculation& calc = experiment.calculation;
    calc.validity = Validity::Valid;
    calc.positive = 1.2;
    calc.negative = 0.1;
    calc.cv = 0.25;
    // The two control rows come first, so sample rows start at index 2.
    calc.rows << ResultRow::FromTexts(QStringLiteral("P"), QStringLiteral("A1,B1"), QStringLiteral("1.2000"), {}, {},
                                      {})
              << ResultRow::FromTexts(QStringLiteral("N"), QStringLiteral("C1,D1"), QStringLiteral("0.1000"), {}, {},
                                      {});
    for (int i = 1; i <= samples; ++i) {
        const QString id = QStringLiteral("S%1").arg(i);
        // A missing remark reads as empty, so fewer remarks than samples is allowed; facts.remarks
        // keeps only non-empty ones and need not line up with sampleIds.
        const QString remark = remarks.value(i - 1);
        facts.sampleIds << id;
        if (!remark.isEmpty())
            facts.remarks << remark;
        // Sample i sits in well E<i> with value text "0.<1000+i>": sample 1 gives "0.1001", sample
        // 3 "0.1003".
        calc.rows << ResultRow::FromTexts(id, QStringLiteral("E%1").arg(i), QStringLiteral("0.%1").arg(1000 + i),
                                          QStringLiteral("0.35"), QStringLiteral("+"), remark);
    }
    experiment.sectionText =
        QStringLiteral("[%1]\r\nProductCode=%2\r\nKitName=%3\r\n").arg(orderId, facts.productCode, kitName);
    return experiment;
}

StoredExperiment MakeCurveExperiment(const QString& orderId, const QDateTime& testDate)
{
    // The default of three samples makes rows 2 to 4 exist for the loop below.
    StoredExperiment experiment =
        MakeExperiment(orderId, testDate, QStringLiteral("Progesterone"), QStringLiteral("P1"));
    experiment.facts.methodIndex = 5; // the standard curve
    experiment.sectionText += QStringLiteral("JudgmentMethodIdx=5\r\nConcentrationUnit=ng/mL\r\n");
    const struct
    {
        std::optional<double> concentration;
        ConcentrationFlag flag;
        double dilution;
    } samples[] = {{60.0, ConcentrationFlag::None, 10},
                   {std::nullopt, ConcentrationFlag::AboveUloq, 1},
                   {0.2, ConcentrationFlag::BelowLloq, 1}};
    for (int i = 0; i < 3; ++i) {
        ResultRow& row = experiment.calculation.rows[2 + i];
        // The S/P value and judgment are cleared so that these rows carry only the curve's
        // concentration, flag and dilution.
        row.value.reset();
        row.valueSuffix.clear();
        row.judgment = Judgment::None;
        row.judgmentText.clear();
        row.concentration = samples[i].concentration;
        row.concentrationFlag = samples[i].flag;
        row.dilution = samples[i].dilution;
    }
    return experiment;
}

bool DamageMiddleOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // Below 64 KB the 4 KB window could not sit in the middle; at exactly 64 KB it spans bytes
    // 30720 to 34815.
    if (bytes.size() < 64 * 1024)
        return false;
    for (qsizetype i = bytes.size() / 2 - 2048; i < bytes.size() / 2 + 2048; ++i)
        bytes[i] = static_cast<char>(~bytes[i]);
    // Writing from offset 0 overwrites the whole file in place with a copy of equal size.
    return file.seek(0) && file.write(bytes) == bytes.size();
}

std::optional<RecordLocation> OpenStoreNamedBy(int argc, char** argv, RecordStore& store)
{
    if (argc < 2)
        return std::nullopt;
    QString error;
    const std::optional<RecordLocation> location = RecordLocation::Parse(QString::fromLocal8Bit(argv[1]), &error);
    if (!location || !store.Open(*location)) {
        // The parse error is printed when the location was unreadable, and the store's error when
        // opening it failed.
        std::fprintf(stderr, "%s\n", qPrintable(location ? store.LastError() : error));
        return std::nullopt;
    }
    return location;
}
