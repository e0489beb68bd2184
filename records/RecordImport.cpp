#include "records/RecordImport.h"

#include "files/IniFile.h"
#include "files/TextLengthLimit.h"
#include "lang/Language.h"
#include "records/ExperimentSnapshot.h"
#include "records/RecordStore.h"

#include <QDirIterator>

#include <future>

#include <algorithm>

namespace {

// Long section names are shown cut in messages: the point is which section, not all of it.
constexpr int kShownNameLength = 60;
// Experiments recorded in one transaction (files are not split): few enough that the transaction stays short, enough
// that the statements and round trips around the rows cost little per experiment.
constexpr int kExperimentsPerTransaction = 50;

QString ShownName(const QString& section)
{
    return section.size() <= kShownNameLength ? section : section.left(kShownNameLength) + QStringLiteral("…");
}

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

struct RecordImporter::ReadFile
{
    QString file;
    QVector<StoredExperiment> experiments;
    QVector<ImportProblem> problems;
};

ImportSummary RecordImporter::ImportFiles(const QStringList& files, const ImportProgress& progress)
{
    ImportSummary summary;
    if (!m_store.Connection().QuickCheck()) {
        summary.storeFailure = m_store.LastError();
        return summary;
    }
    const int total = static_cast<int>(files.size());
    // Reading and calculating a file costs about as much as recording it: the next batch is read on a thread of its
    // own while this one records the last (the connection stays on this thread).
    const auto readAhead = [&files](int from) { return std::async(std::launch::async, ReadBatch, files, from); };
    std::future<QVector<ReadFile>> next = readAhead(0);
    int before = 0; // files recorded
    while (before < total) {
        QVector<ReadFile> batch = next.get();
        if (before + batch.size() < total)
            next = readAhead(before + static_cast<int>(batch.size()));
        bool stop = false;
        for (int i = 0; i < batch.size() && !stop; ++i) {
            stop = progress && !progress(before + i + 1, total);
            if (stop)
                batch.resize(i + 1);
        }
        const bool last = stop || before + batch.size() == total;
        if (!Record(batch, before, last, summary))
            return summary;
        // A last batch of unreadable files wrote nothing that would have made the batches before it durable.
        if (last && m_deferredPending && !m_store.Writer().MakeDeferredDurable()) {
            summary.storeFailure = m_store.LastError();
            return summary;
        }
        before += static_cast<int>(batch.size());
        if (stop) {
            summary.stopped = before < total;
            break;
        }
    }
    return summary;
}

QVector<RecordImporter::ReadFile> RecordImporter::ReadBatch(const QStringList& files, int from)
{
    QVector<ReadFile> batch;
    int experiments = 0;
    for (int i = from; i < files.size() && experiments < kExperimentsPerTransaction; ++i) {
        batch.append(Read(files.at(i)));
        experiments += static_cast<int>(batch.constLast().experiments.size());
    }
    return batch;
}

bool RecordImporter::Record(const QVector<ReadFile>& files, int before, bool last, ImportSummary& summary)
{
    const ImportSummary start = summary;
    if (RecordTogether(files, last, summary)) {
        summary.files = before + static_cast<int>(files.size());
        return true;
    }
    // Undone whole: file by file again, so the files before the one that fails are recorded and the message names it.
    summary = start;
    for (int i = 0; i < files.size(); ++i) {
        summary.files = before + i + 1;
        // Each durably: the import ends here if this fails.
        if (!RecordTogether({files.at(i)}, true, summary)) {
            summary.storeFailure = QStringLiteral("%1 (importing %2)").arg(m_store.LastError(), files.at(i).file);
            return false;
        }
    }
    return true;
}

bool RecordImporter::RecordTogether(const QVector<ReadFile>& files, bool last, ImportSummary& summary)
{
    QVector<StoredExperiment> experiments;
    for (const ReadFile& file : files)
        experiments += file.experiments;
    std::optional<QVector<RecordWriter::ImportOutcome>> outcomes;
    if (!experiments.isEmpty()) {
        // Only the last batch waits for the server's disk, which then holds every batch before it as well.
        outcomes = m_store.Writer().Import(experiments, last ? RecordWriter::Durability::Immediate
                                                             : RecordWriter::Durability::Deferred);
        if (!outcomes)
            return false;
        m_deferredPending = !last;
    }
    int at = 0;
    for (const ReadFile& file : files) {
        summary.problems += file.problems;
        for (const StoredExperiment& experiment : file.experiments) {
            switch (outcomes->at(at++)) {
            case RecordWriter::ImportOutcome::Recorded:
                ++summary.imported;
                break;
            case RecordWriter::ImportOutcome::AlreadyPresent:
                ++summary.alreadyPresent;
                break;
            case RecordWriter::ImportOutcome::Signed:
                // A signed experiment changes only by an amendment with a reason, which a folder of files cannot give.
                summary.problems.append({file.file, experiment.facts.orderId,
                                         Translate(QStringLiteral("实验[%1]已签发，只能在程序中修改并说明原因"))
                                             .arg(ShownName(experiment.facts.orderId))});
                break;
            }
        }
    }
    return true;
}

RecordImporter::ReadFile RecordImporter::Read(const QString& file)
{
    ReadFile read{file, {}, {}};
    IniFile ini;
    QString error;
    if (ini.Read(file, &error) != IniFile::ReadResult::Loaded) {
        read.problems.append({file, {}, error.isEmpty() ? Translate(QStringLiteral("文件中没有实验")) : error});
        return read;
    }
    const QStringList sections = ini.SectionNames();
    if (sections.isEmpty()) {
        read.problems.append({file, {}, Translate(QStringLiteral("文件中没有实验"))});
        return read;
    }
    QStringList seen;
    for (const QString& section : sections) {
        const auto problem = [&](const QString& reason) { read.problems.append({file, section, reason}); };
        // Section names match without regard to case: a second section of one name can never be read on its own.
        const auto earlier = std::find_if(seen.cbegin(), seen.cend(), [&section](const QString& name) {
            return name.compare(section, Qt::CaseInsensitive) == 0;
        });
        if (earlier != seen.cend()) {
            problem(Translate(QStringLiteral("第[%1]节与前面的第[%2]节同名（节名不区分大小写），没有导入"))
                        .arg(ShownName(section), ShownName(*earlier)));
            continue;
        }
        seen << section;
        if (section.isEmpty()) {
            problem(Translate(QStringLiteral("第[%1]节没有实验单号")).arg(section));
            continue;
        }
        if (!RecordWriter::OrderIdProblem(section).isEmpty()) {
            problem(Translate(QStringLiteral("第[%1]节的实验单号超过%2个字符"))
                        .arg(ShownName(section))
                        .arg(TextLengthLimit::kMaxCharacters));
            continue;
        }
        QString reason;
        const std::optional<StoredExperiment> experiment = SnapshotOfSection(ini, section, &reason);
        if (!experiment) {
            problem(reason);
            continue;
        }
        read.experiments << *experiment;
    }
    return read;
}
