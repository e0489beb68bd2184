#include "SpExample.h"
#include "StoreFixture.h"

#include "files/ExperimentFile.h"
#include "files/IniFile.h"
#include "records/RecordImport.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <QDir>
#include <QFile>

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class RecordImportTest : public StoreFixture
{
protected:
    void SaveExperiment(const QString& orderId, const QString& file, const QString& kit)
    {
        ExperimentRecord record(m_services);
        FillSpExample(record, kit);
        record.SetOrderId(orderId);
        ASSERT_TRUE(SaveToFile(record, file, m_services));
    }

    // Two experiments in one file, one in a sub-folder, three files that cannot be read, one with a broken
    // section beside a good one, and a file that is not an experiment file.
    QString MakeFolder()
    {
        const QString top = m_folder.filePath("plates");
        SaveExperiment("20240501080000001", top + "/may.ezz", "PRRS");
        SaveExperiment("20240502080000002", top + "/may.ezz", "PRRS");
        SaveExperiment("20240503080000003", top + "/bench2/csfv.ezz", "CSFV");
        WriteBytes(top + "/bench2/deep/garbage.ezz", QByteArray("\x00\x01\x02binary", 9));
        WriteBytes(top + "/empty.ezz", QByteArray());
        SaveExperiment("20240504080000004", top + "/mixed.ezz", "PRV");
        IniFile mixed;
        EXPECT_EQ(mixed.Read(top + "/mixed.ezz", nullptr), IniFile::ReadResult::Loaded);
        mixed.WriteString("Broken", "KitName", "no plate");
        EXPECT_TRUE(mixed.Write(top + "/mixed.ezz", nullptr));
        WriteBytes(top + "/notes.txt", "[20240505080000005]\r\nPlateLayout=-\r\n");
        return top;
    }

    ScriptedServices m_services;
};

TEST_P(RecordImportTest, ImportsEverySectionOfEveryFileAndListsWhatItCannotRead)
{
    const QString folder = MakeFolder();
    RecordImporter importer(m_store);
    QVector<int> progress;
    const ImportSummary summary = importer.ImportFolder(folder, [&progress](int done, int total) {
        progress << done << total;
        return true;
    });
    EXPECT_TRUE(summary.storeFailure.isEmpty()) << summary.storeFailure.toStdString();
    EXPECT_EQ(summary.files, 5);
    EXPECT_EQ(summary.imported, 4);
    EXPECT_EQ(summary.alreadyPresent, 0);
    EXPECT_EQ(progress, QVector<int>({1, 5, 2, 5, 3, 5, 4, 5, 5, 5}));
    ASSERT_EQ(summary.problems.size(), 3);
    QStringList problemFiles;
    for (const ImportProblem& problem : summary.problems) {
        problemFiles << QFileInfo(problem.file).fileName();
        EXPECT_FALSE(problem.reason.isEmpty());
    }
    problemFiles.sort();
    EXPECT_EQ(problemFiles, QStringList({"empty.ezz", "garbage.ezz", "mixed.ezz"}));

    const auto found = m_store.Find({});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 4);
    const auto second = m_store.Latest("20240502080000002");
    ASSERT_TRUE(second) << "the second experiment of a file is imported too";
    EXPECT_EQ(second->calculation.validity, Validity::Valid);
    EXPECT_EQ(second->calculation.rows.size(), 4);

    const ImportSummary again = importer.ImportFolder(folder);
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.alreadyPresent, 4);
    EXPECT_EQ(m_store.Revisions("20240502080000002")->size(), 1);
}

TEST_P(RecordImportTest, StopsWhenAskedAfterAFile)
{
    const QString folder = MakeFolder();
    const ImportSummary summary = RecordImporter(m_store).ImportFolder(folder, [](int, int) { return false; });
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.files, 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordImportTest,
                         ::testing::Values(RecordLocation::Engine::Sqlite, RecordLocation::Engine::Postgres),
                         EngineName);

} // namespace
