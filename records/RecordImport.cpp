#include "records/RecordImport.h"

#include "files/IniFile.h"
#include "lang/Language.h"
#include "records/ExperimentSnapshot.h"
#include "records/RecordStore.h"

#include <QDirIterator>

namespace {

// Files recorded in one transaction: far fewer commits, and still a short hold on the database for other writers.
constexpr int kFilesPerCommit = 50;

} // namespace

QStringList RecordImporter::ExperimentFiles(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.ezz")}, QDir::Files | QDir::Readable | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

ImportSummary RecordImporter::ImportFolder(const QString& folder, const ImportProgress& progress)
{
    return ImportFiles(ExperimentFiles(folder), progress);
}

ImportSummary RecordImporter::ImportFiles(const QStringList& files, const ImportProgress& progress)
{
    ImportSummary summary;
    int pending = 0;
    for (const QString& file : files) {
        if (summary.files % kFilesPerCommit == 0 && !m_store.BeginBatch()) {
            summary.storeFailure = m_store.LastError();
            return summary;
        }
        ++summary.files;
        if (!ImportFile(file, summary, pending)) {
            // The failed write undid its batch: those sections are not in the database.
            summary.storeFailure = m_store.LastError();
            return summary;
        }
        if (summary.files % kFilesPerCommit == 0 && !CommitPending(summary, pending))
            return summary;
        if (progress && !progress(summary.files, static_cast<int>(files.size()))) {
            summary.stopped = summary.files < files.size();
            break;
        }
    }
    if (summary.files % kFilesPerCommit != 0)
        CommitPending(summary, pending);
    return summary;
}

bool RecordImporter::CommitPending(ImportSummary& summary, int& pending)
{
    if (!m_store.CommitBatch()) {
        summary.storeFailure = m_store.LastError();
        return false;
    }
    summary.imported += pending;
    pending = 0;
    return true;
}

bool RecordImporter::ImportFile(const QString& file, ImportSummary& summary, int& pending)
{
    IniFile ini;
    QString error;
    if (ini.Read(file, &error) != IniFile::ReadResult::Loaded) {
        summary.problems.append({file, error.isEmpty() ? Translate(QStringLiteral("文件中没有实验")) : error});
        return true;
    }
    const QStringList sections = ini.SectionNames();
    if (sections.isEmpty()) {
        summary.problems.append({file, Translate(QStringLiteral("文件中没有实验"))});
        return true;
    }
    for (const QString& section : sections) {
        QString reason;
        const std::optional<StoredExperiment> experiment = SnapshotOfSection(ini, section, &reason);
        if (!experiment) {
            summary.problems.append({file, reason});
            continue;
        }
        const std::optional<bool> present = m_store.ContainsSection(section, experiment->sectionText);
        if (!present)
            return false;
        if (*present) {
            ++summary.alreadyPresent;
            continue;
        }
        if (!m_store.Record(*experiment))
            return false;
        ++pending;
    }
    return true;
}
