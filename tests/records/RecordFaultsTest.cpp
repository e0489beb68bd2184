// The records store when things go wrong: a damaged SQLite file, a setting that cannot be used, sections an import
// cannot take, two importers at once, and a file system that is read-only.
#include "SpExample.h"
#include "StoreFixture.h"

#include "files/ExperimentFile.h"
#include "files/TextLengthLimit.h"
#include "records/ExperimentSnapshot.h"
#include "records/RecordImport.h"
#include "support/GTestQt.h"
#include "support/ScratchMount.h"
#include "support/ScriptedServices.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <thread>

namespace {

const QDateTime kMay3 = QDateTime(QDate(2023, 5, 3), QTime(15, 18, 42));

void WriteText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// The section text of a calculated S/P experiment under the given section name.
QString SectionNamed(const QString& name, const QString& kitName = QStringLiteral("PRRS Antibody"))
{
    ScriptedServices services;
    ExperimentRecord record(services);
    FillSpExample(record, kitName);
    record.SetOrderId(QStringLiteral("TEMPLATE"));
    QString text = ExperimentSectionText(record);
    text.replace(0, text.indexOf(u'\r'), u'[' + name + u']');
    return text;
}

// --- a damaged SQLite file ---

class DamagedDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_location.path = m_folder.filePath(QStringLiteral("records.sqlite"));
        {
            RecordStore store;
            ASSERT_TRUE(store.Open(m_location)) << store.LastError().toStdString();
            for (int i = 0; i < kExperiments; ++i) {
                ASSERT_TRUE(store.AddRevision(MakeExperiment(QStringLiteral("ORDER-%1").arg(i, 3, 10, QLatin1Char('0')),
                                                             kMay3.addDays(i), QStringLiteral("PRRS"),
                                                             QStringLiteral("L1"), 20)))
                    << store.LastError().toStdString();
            }
        }
        ASSERT_TRUE(DamageMiddleOf(m_location.path));
    }

    void ExpectDamageMessage(const QString& message) const
    {
        EXPECT_TRUE(message.contains(m_location.path)) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String("damaged"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String("backup"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(".recover"))) << message.toStdString();
    }

    static constexpr int kExperiments = 200;
    QTemporaryDir m_folder;
    RecordLocation m_location;
};

TEST_F(DamagedDatabaseTest, ListsAllOrNothingAndSaysHowToRestore)
{
    RecordStore store;
    if (!store.Open(m_location, RecordAccess::Read)) {
        ExpectDamageMessage(store.LastError());
        return;
    }
    for (const char* read : {"list", "export"}) {
        SCOPED_TRACE(read);
        const auto found = store.Find({});
        std::optional<QVector<StoredExperiment>> rows;
        if (found && QLatin1String(read) == QLatin1String("export")) {
            QStringList ids;
            for (const ExperimentSummary& summary : *found)
                ids << summary.facts.orderId;
            rows = store.LatestWithRows(ids);
        }
        const bool complete = found && found->size() == kExperiments &&
                              (QLatin1String(read) == QLatin1String("list") || (rows && rows->size() == kExperiments));
        if (!complete) {
            EXPECT_FALSE(found && (QLatin1String(read) == QLatin1String("list") || rows))
                << "a partial result passed for a complete one: " << (found ? found->size() : -1);
            ExpectDamageMessage(store.LastError());
        }
    }
    EXPECT_FALSE(store.Connection().QuickCheck());
    ExpectDamageMessage(store.LastError());
    const auto problems = store.Connection().CheckIntegrity();
    ASSERT_TRUE(problems) << store.LastError().toStdString();
    EXPECT_FALSE(problems->isEmpty());
}

TEST_F(DamagedDatabaseTest, AnImportIsRefusedBeforeItAddsAnything)
{
    WriteText(m_folder.filePath(QStringLiteral("plates/new.ezz")), SectionNamed(QStringLiteral("NEW-1")));
    RecordStore store;
    if (!store.Open(m_location)) {
        ExpectDamageMessage(store.LastError());
        return;
    }
    const ImportSummary summary = RecordImporter(store).ImportFolder(m_folder.filePath(QStringLiteral("plates")));
    ExpectDamageMessage(summary.storeFailure);
    EXPECT_EQ(summary.imported, 0);
}

// --- the configured location ---

struct SettingCase
{
    const char* name;
    std::optional<QString> value; // nothing: no setting at all
    bool usesDefault;
    const char* reason; // in the refusal
};

class ConfiguredLocationTest : public ::testing::TestWithParam<SettingCase>
{
protected:
    void TearDown() override { Settings().remove(QStringLiteral("Records/Database")); }
    static QSettings Settings() { return QSettings(QStringLiteral("corvane-elisa"), QStringLiteral("corvane-elisa")); }
};

TEST_P(ConfiguredLocationTest, FallsBackOnlyWithoutASetting)
{
    const SettingCase& c = GetParam();
    {
        QSettings settings = Settings();
        if (c.value)
            settings.setValue(QStringLiteral("Records/Database"), *c.value);
        else
            settings.remove(QStringLiteral("Records/Database"));
    }
    const RecordLocation location = ConfiguredRecordLocation();
    if (c.usesDefault) {
        EXPECT_EQ(location.ToText(), RecordLocation::DefaultSqlite().ToText());
        return;
    }
    EXPECT_NE(location.path, RecordLocation::DefaultSqlite().path);
    RecordStore store;
    EXPECT_FALSE(store.Open(location));
    EXPECT_TRUE(store.LastError().contains(QLatin1String("Records/Database"))) << store.LastError().toStdString();
    EXPECT_TRUE(store.LastError().contains(QLatin1String(c.reason))) << store.LastError().toStdString();
    EXPECT_FALSE(store.LastError().contains(QLatin1String("secret"))) << "the password is never repeated";
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ConfiguredLocationTest,
    ::testing::Values(SettingCase{"Absent", std::nullopt, true, ""},
                      SettingCase{"PasswordInAddress", QStringLiteral("postgresql://lab:secret@server/records"), false,
                                  "password"},
                      SettingCase{"UnknownScheme", QStringLiteral("mysql://server/records"), false, "sqlite:"},
                      SettingCase{"Empty", QString(QLatin1String("")), false, "starts with"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- sections an import cannot take ---

using ImportFaultsTest = StoreFixture;

TEST_P(ImportFaultsTest, ABadSectionIsReportedAndEverythingElseImported)
{
    const QString folder = m_folder.filePath(QStringLiteral("plates"));
    const QString longId(TextLengthLimit::kMaxCharacters + 1, u'L');
    WriteText(folder + "/a.ezz", SectionNamed({}) + SectionNamed("GOOD-1"));
    WriteText(folder + "/b.ezz", SectionNamed("Ord-7", "PRRS") + SectionNamed("ORD-7", "CSFV"));
    WriteText(folder + "/c.ezz", SectionNamed("DUP-1", "PRRS") + SectionNamed("DUP-1", "PRV"));
    WriteText(folder + "/d.ezz", SectionNamed(longId) + SectionNamed("GOOD-2"));
    WriteText(folder + "/e.ezz", SectionNamed("GOOD-3"));

    const ImportSummary summary = RecordImporter(m_store).ImportFolder(folder);
    EXPECT_TRUE(summary.storeFailure.isEmpty()) << summary.storeFailure.toStdString();
    EXPECT_EQ(summary.files, 5);
    EXPECT_EQ(summary.imported, 5);
    QStringList problems;
    for (const ImportProblem& problem : summary.problems) {
        problems << QFileInfo(problem.file).fileName() + u'[' + problem.section.left(3) + u']';
        EXPECT_FALSE(problem.reason.isEmpty());
    }
    EXPECT_EQ(problems, QStringList({"a.ezz[]", "b.ezz[ORD]", "c.ezz[DUP]", "d.ezz[LLL]"}));
    for (const char* orderId : {"GOOD-1", "GOOD-2", "GOOD-3", "Ord-7", "DUP-1"})
        EXPECT_TRUE(m_store.Latest(QLatin1String(orderId))) << orderId;
    EXPECT_EQ(m_store.Latest("Ord-7")->facts.kitName, "PRRS") << "the first of the two sections is the one read";
    EXPECT_EQ(m_store.Find({})->size(), 5);
}

// --- two importers at once ---

using ConcurrentImportTest = StoreFixture;

TEST_P(ConcurrentImportTest, TwoImportersOfTheSameOrderIdsInOppositeOrderBothFinish)
{
    // The same experiments in two folders, five to a file: one folder in ascending order, the other descending, so
    // each importer reaches first what the other reaches last. Fifty files take a while to read and calculate, far
    // longer than another writer may be kept waiting.
    constexpr int kFiles = 50;
    constexpr int kPerFile = 5;
    constexpr int kExperiments = kFiles * kPerFile;
    const auto id = [](int i) { return QStringLiteral("IMPORT-%1").arg(i, 3, 10, QLatin1Char('0')); };
    for (int f = 0; f < kFiles; ++f) {
        const QString name = QStringLiteral("f%1.ezz").arg(f, 3, 10, QLatin1Char('0'));
        QString up;
        QString down;
        for (int k = 0; k < kPerFile; ++k) {
            up += SectionNamed(id(f * kPerFile + k));
            down += SectionNamed(id(kExperiments - 1 - (f * kPerFile + k)));
        }
        WriteText(m_folder.filePath("up/" + name), up);
        WriteText(m_folder.filePath("down/" + name), down);
    }
    ImportSummary summaries[2];
    const auto import = [this](const QString& folder, ImportSummary* summary) {
        RecordStore store;
        if (!store.Open(m_location)) {
            summary->storeFailure = store.LastError();
            return;
        }
        *summary = RecordImporter(store).ImportFolder(m_folder.filePath(folder));
    };
    std::thread up(import, QStringLiteral("up"), &summaries[0]);
    std::thread down(import, QStringLiteral("down"), &summaries[1]);
    up.join();
    down.join();
    for (const ImportSummary& summary : summaries) {
        EXPECT_TRUE(summary.storeFailure.isEmpty()) << summary.storeFailure.toStdString();
        EXPECT_TRUE(summary.problems.isEmpty());
    }
    EXPECT_EQ(summaries[0].imported + summaries[1].imported, kExperiments);
    EXPECT_EQ(summaries[0].alreadyPresent + summaries[1].alreadyPresent, kExperiments);
    EXPECT_EQ(m_store.Find({})->size(), kExperiments);
    for (const int i : {0, kExperiments / 2, kExperiments - 1})
        EXPECT_EQ(m_store.Revisions(id(i))->size(), 1) << "recorded once, then seen as present";
}

const auto kEngines = ::testing::Values(RecordLocation::Engine::Sqlite, RecordLocation::Engine::Postgres);
INSTANTIATE_TEST_SUITE_P(Engines, ImportFaultsTest, kEngines, EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentImportTest, kEngines, EngineName);

// --- a read-only file system ---

TEST(ReadOnlyDatabaseTest, ReadsFromAReadOnlyMountAndRefusesToWrite)
{
    QString why;
    const std::unique_ptr<ScratchMount> disk = ScratchMount::Mount(&why);
    if (!disk)
        GTEST_SKIP() << why.toStdString();
    RecordLocation location;
    location.path = disk->FilePath(QStringLiteral("records.sqlite"));
    {
        RecordStore store;
        ASSERT_TRUE(store.Open(location)) << store.LastError().toStdString();
        for (const char* orderId : {"A", "B", "C"})
            ASSERT_TRUE(store.AddRevision(MakeExperiment(QLatin1String(orderId), kMay3, "PRRS", "L1")));
    }
    ASSERT_TRUE(disk->MakeReadOnly());

    RecordStore reader;
    ASSERT_TRUE(reader.Open(location, RecordAccess::Read)) << reader.LastError().toStdString();
    const auto found = reader.Find({});
    ASSERT_TRUE(found) << reader.LastError().toStdString();
    EXPECT_EQ(found->size(), 3);
    EXPECT_EQ(reader.Latest("B")->calculation.rows.size(), 5);
    EXPECT_TRUE(reader.Connection().QuickCheck()) << reader.LastError().toStdString();

    RecordStore writer;
    EXPECT_FALSE(writer.Open(location) && writer.AddRevision(MakeExperiment("D", kMay3, "PRRS", "L1")));
    EXPECT_FALSE(writer.LastError().isEmpty());
}

} // namespace
