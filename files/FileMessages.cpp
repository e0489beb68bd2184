/*
 * Reports file failures to the user, naming the file in native separators and giving the reason.
 * Also wraps the reads done before loading and saving, so each failure is shown here and callers
 * learn only success or nothing. Loading parses only up to the first named section; saving reads
 * the whole target so that the write keeps its other sections.
 */
#include "files/FileMessages.h"

#include "base/UiServices.h"
#include "files/IniFile.h"
#include "lang/Language.h"

#include <QDir>
#include <QFileInfo>

void ShowSaveFailure(UiServices& services, const QString& fileName, const QString& reason)
{
    services.ShowMessage(
        Translate(QStringLiteral("无法保存文件“%1”。\n%2")).arg(QDir::toNativeSeparators(fileName), reason));
}

void ShowReadFailure(UiServices& services, const QString& fileName, const QString& reason)
{
    services.ShowMessage(
        Translate(QStringLiteral("无法读取文件“%1”。\n%2")).arg(QDir::toNativeSeparators(fileName), reason));
}

std::optional<QString> ReadFirstSection(IniFile& ini, const QString& fileName, UiServices& services)
{
    QString error;
    if (ini.Read(fileName, &error, IniFile::Scope::FirstSection) == IniFile::ReadResult::Failed) {
        ShowReadFailure(services, fileName, error);
        return std::nullopt;
    }
    const QStringList sections = ini.SectionNames();
    if (sections.isEmpty()) {
        services.ShowMessage(Translate(QStringLiteral("没有记录")));
        return std::nullopt;
    }
    return sections.first();
}

bool ReadForSaving(IniFile& ini, const QString& fileName, UiServices& services)
{
    const QFileInfo target(fileName);
    if (target.exists() && !target.isFile() && !target.isDir())
        return true;
    QString error;
    // A missing file is not a failure, so saving under a new name goes on with an empty document.
    if (ini.Read(fileName, &error) == IniFile::ReadResult::Failed) {
        ShowSaveFailure(services, fileName, error);
        return false;
    }
    return true;
}
