/*
 * Classifies files by their last suffix, in any case, and sorts a list of them into one
 * experiment, one template and the rest.
 */
#include "desktop/FilesToOpen.h"

#include <QFileInfo>

ProgramFileKind KindOfFile(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1String("ezz"), Qt::CaseInsensitive) == 0)
        return ProgramFileKind::Experiment;
    if (suffix.compare(QLatin1String("etm"), Qt::CaseInsensitive) == 0)
        return ProgramFileKind::Template;
    return ProgramFileKind::Other;
}

FilesToOpen SortFilesToOpen(const QStringList& files)
{
    FilesToOpen sorted;
    for (const QString& file : files) {
        // Anything not a template fills the experiment slot, and the first file of each kind wins:
        // a.ezz, b.etm, c.txt give experiment a.ezz, template b.etm, and c.txt ignored.
        QString& slot = KindOfFile(file) == ProgramFileKind::Template ? sorted.templateFile : sorted.experiment;
        if (slot.isEmpty())
            slot = file;
        else
            sorted.ignored.append(file);
    }
    return sorted;
}
