#pragma once

#include "records/RecordStore.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Runs a test against a fresh records database of one engine: an SQLite file in a temporary folder, or a new
// database on the test program's own PostgreSQL server (skipped only when PostgreSQL is not installed).
class StoreFixture : public ::testing::TestWithParam<RecordLocation::Engine>
{
protected:
    void SetUp() override;

    // A second connection to the same database, as another program instance or PC would have.
    std::unique_ptr<RecordStore> OpenAnother() const;

    QTemporaryDir m_folder;
    RecordLocation m_location;
    RecordStore m_store;
};

// A connection of its own to the database at a location, as sqlite3 or psql would open it: for changes the
// program never makes (tampering, dropping an index, filling a table in bulk). Closed when it goes.
class SideConnection final
{
public:
    explicit SideConnection(const RecordLocation& location);
    ~SideConnection();
    // The error text, empty when the statement ran.
    QString Exec(const QString& statement);

private:
    QString m_name;
    QSqlDatabase m_db;
};

std::string EngineName(const ::testing::TestParamInfo<RecordLocation::Engine>& info);

// An experiment as recording would give it: a valid S/P calculation with control rows P and N and one row per
// sample, the samples' remarks as given.
StoredExperiment MakeExperiment(const QString& orderId, const QDateTime& testDate, const QString& kitName,
                                const QString& kitLot, int samples = 3, const QStringList& remarks = {});

// A valid standard-curve experiment (method 5, unit ng/mL) with three sample rows after P and N: S1 at 60 ng/mL
// diluted 1:10, S2 beyond the curve (">ULOQ", no concentration), S3 at 0.2 ng/mL ("<LLOQ").
StoredExperiment MakeCurveExperiment(const QString& orderId, const QDateTime& testDate);

// For the crash tests' child programs: opens the store at the location named by the first argument; the location,
// or nothing after printing why on standard error.
std::optional<RecordLocation> OpenStoreNamedBy(int argc, char** argv, RecordStore& store);

// Flips 4 KB in the middle of a file, as a bad sector or a torn copy leaves them. False when the file is too small
// to have a middle worth damaging.
bool DamageMiddleOf(const QString& path);
