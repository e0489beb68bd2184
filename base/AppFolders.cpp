#include "base/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

bool CanWriteIn(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    QTemporaryFile probe(folder + QStringLiteral("/.write-probe-XXXXXX"));
    return probe.open();
}

QString ProgramSubfolder(const QString& name)
{
    const QString besideProgram = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    if (CanWriteIn(besideProgram))
        return besideProgram;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString fallback = (data.isEmpty() ? QDir::homePath() : data) + QLatin1Char('/') + name;
    QDir().mkpath(fallback);
    return fallback;
}

} // namespace

QString ExportFolder()
{
    return ProgramSubfolder(QStringLiteral("export"));
}

QString ImportFolder()
{
    return ProgramSubfolder(QStringLiteral("import"));
}

QString SafeFileName(const QString& name)
{
    QString safe = name;
    for (QChar& c : safe) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    return safe;
}
