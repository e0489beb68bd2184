#include "base/UserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The desktop program and the command-line tool share their folders, so the name is fixed here rather than taken
// from the running application's name.
const QString kProgramFolder = QStringLiteral("corvane-elisa");

QString ProgramFolderIn(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location) + u'/' + kProgramFolder;
}

} // namespace

QString SettingsFolder()
{
    return ProgramFolderIn(QStandardPaths::GenericConfigLocation);
}

QString SettingsFile()
{
    return SettingsFolder() + QStringLiteral("/corvane-elisa.ini");
}

QString DataFolder()
{
    return ProgramFolderIn(QStandardPaths::GenericDataLocation);
}

QString RecoveryFolder()
{
    return DataFolder() + QStringLiteral("/recovery");
}

QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString RuntimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}
