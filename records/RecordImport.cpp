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

ImportSummary RecordImporter::ImportFiles(const QStringList& files, const ImportProgress& progress)
{
    ImportSummary summary;
    if (!m_store.Connection().QuickCheck()) {
        summary.storeFailure = m_store.LastError();
        return summary;
    }
    for (const QString& file : files) {
        ++summary.files;
        if (!ImportFile(file, summary)) {
            summary.storeFailure = QStringLiteral("%1 (importing %2)").arg(m_store.LastError(), file);
            return summary;
        }
        if (progress && !progress(summary.files, static_cast<int>(files.size()))) {
            summary.stopped = summary.files < files.size();
            break;
        }
    }
    return summary;
}

bool RecordImporter::ImportFile(const QString& file, ImportSummary& summary)
{
    IniFile ini;
    QString error;
    if (ini.Read(file, &error) != IniFile::ReadResult::Loaded) {
        summary.problems.append({file, {}, error.isEmpty() ? Translate(QStringLiteral("文件中没有实验")) : error});
        return true;
    }
    const QStringList sections = ini.SectionNames();
    if (sections.isEmpty()) {
        summary.problems.append({file, {}, Translate(QStringLiteral("文件中没有实验"))});
        return true;
    }
    QVector<StoredExperiment> experiments;
    QStringList seen;
    for (const QString& section : sections) {
        const auto problem = [&](const QString& reason) { summary.problems.append({file, section, reason}); };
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
        experiments << *experiment;
    }
    if (experiments.isEmpty())
        return true;
    const auto outcomes = m_store.Writer().Import(experiments);
    if (!outcomes)
        return false;
    for (int i = 0; i < outcomes->size(); ++i) {
        switch (outcomes->at(i)) {
        case RecordWriter::ImportOutcome::Recorded:
            ++summary.imported;
            break;
        case RecordWriter::ImportOutcome::AlreadyPresent:
            ++summary.alreadyPresent;
            break;
        case RecordWriter::ImportOutcome::Signed:
            // A signed experiment changes only by an amendment with a reason, which a folder of files cannot give.
            summary.problems.append({file, experiments.at(i).facts.orderId,
                                     Translate(QStringLiteral("实验[%1]已签发，只能在程序中修改并说明原因"))
                                         .arg(ShownName(experiments.at(i).facts.orderId))});
            break;
        }
    }
    return true;
}
