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
    QString section; // empty when the whole file could not be read
    QString reason;  // ready to show; names the section
};

// What an import did. A section is either recorded whole or listed as a problem, never half-imported; a problem
// with one section or file never stops the import of the others.
struct ImportSummary
{
    int files = 0;          // experiment files looked at
    int imported = 0;       // sections recorded
    int alreadyPresent = 0; // sections the database held already
    QVector<ImportProblem> problems;
    bool stopped = false; // the caller stopped it
    QString storeFailure; // the database failed; the import stopped there (the files before it are recorded)
};

// Called after each file is read (on the importing thread) with the files done and the files in all; returning false
// stops the import once the files up to this one are recorded.
using ImportProgress = std::function<bool(int done, int total)>;

// Reads experiment files into the records database: every section of every file. Files go in batches of a few dozen
// experiments, each batch in one short transaction, so another program recording at the same time never waits long
// while the import costs the database little more than the rows themselves. Files are read and calculated before
// their transaction starts, the next batch on a second thread while one is recorded. A database that is damaged is
// refused before anything is added.
class RecordImporter final
{
public:
    explicit RecordImporter(RecordStore& store) : m_store(store) {}

    // The .ezz files in the folder and all folders below it, in path order.
    static QStringList ExperimentFiles(const QString& folder);

    ImportSummary ImportFolder(const QString& folder, const ImportProgress& progress = {});
    ImportSummary ImportFiles(const QStringList& files, const ImportProgress& progress = {});

private:
    struct ReadFile;
    // The experiments of a file, its unreadable sections listed as problems.
    static ReadFile Read(const QString& file);
    // The files from the one at from on, until they hold a transaction's worth of experiments.
    static QVector<ReadFile> ReadBatch(const QStringList& files, int from);
    // Records the files; false when the database failed, with summary.files the files up to the one it failed at.
    bool Record(const QVector<ReadFile>& files, int before, bool last, ImportSummary& summary);
    bool RecordTogether(const QVector<ReadFile>& files, bool last, ImportSummary& summary);

    RecordStore& m_store;
    bool m_deferredPending = false; // a batch was committed without waiting for the server's disk
};
