#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class RecordStore;

// A file or section that could not be imported, and why.
struct ImportProblem
{
    QString file;
    QString reason;
};

// What an import did. A section is either recorded whole or listed as a problem, never half-imported.
struct ImportSummary
{
    int files = 0;          // experiment files looked at
    int imported = 0;       // sections recorded
    int alreadyPresent = 0; // sections the database held already
    QVector<ImportProblem> problems;
    bool stopped = false; // the caller stopped it
    QString storeFailure; // the database failed; the import stopped there
};

// Called after each file with the files done and the files in all; returning false stops the import.
using ImportProgress = std::function<bool(int done, int total)>;

// Reads experiment files into the records database: every section of every file.
class RecordImporter final
{
public:
    explicit RecordImporter(RecordStore& store) : m_store(store) {}

    // The .ezz files in the folder and all folders below it, in path order.
    static QStringList ExperimentFiles(const QString& folder);

    ImportSummary ImportFolder(const QString& folder, const ImportProgress& progress = {});
    ImportSummary ImportFiles(const QStringList& files, const ImportProgress& progress = {});

private:
    // False when the database failed. Recorded sections are counted in pending until their batch is committed.
    bool ImportFile(const QString& file, ImportSummary& summary, int& pending);
    // Ends the running batch; false (with storeFailure set) when the commit failed.
    bool CommitPending(ImportSummary& summary, int& pending);

    RecordStore& m_store;
};
