#include "records/RecordImport.h"

#include "files/IniFile.h"
#include "files/TextLengthLimit.h"
#include "lang/Language.h"
#include "records/ExperimentSnapshot.h"
#include "records/RecordStore.h"

#include <QDirIterator>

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
    QVector<ReadFile> batch;
    int inBatch = 0;
    int before = 0; // files recorded before the batch
    for (int i = 0; i < files.size(); ++i) {
        batch.append(Read(files.at(i)));
        inBatch += static_cast<int>(batch.constLast().experiments.size());
        const bool stop = progress && !progress(i + 1, static_cast<int>(files.size()));
        if (stop || inBatch >= kExperimentsPerTransaction || i + 1 == files.size()) {
            if (!Record(batch, before, summary))
                return summary;
            before += static_cast<int>(batch.size());
            batch.clear();
            inBatch = 0;
        }
        if (stop) {
            summary.stopped = i + 1 < files.size();
            break;
        }
    }
    return summary;
}

bool RecordImporter::Record(const QVector<ReadFile>& files, int before, ImportSummary& summary)
{
    const ImportSummary start = summary;
    if (RecordTogether(files, summary)) {
        summary.files = before + static_cast<int>(files.size());
        return true;
    }
    // Undone whole: file by file again, so the files before the one that fails are recorded and the message names it.
    summary = start;
    for (int i = 0; i < files.size(); ++i) {
        summary.files = before + i + 1;
        if (!RecordTogether({files.at(i)}, summary)) {
            summary.storeFailure = QStringLiteral("%1 (importing %2)").arg(m_store.LastError(), files.at(i).file);
            return false;
        }
    }
    return true;
}

bool RecordImporter::RecordTogether(const QVector<ReadFile>& files, ImportSummary& summary)
{
    QVector<StoredExperiment> experiments;
    for (const ReadFile& file : files)
        experiments += file.experiments;
    std::optional<QVector<RecordWriter::ImportOutcome>> outcomes;
    if (!experiments.isEmpty()) {
        outcomes = m_store.Writer().Import(experiments);
        if (!outcomes)
            return false;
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
