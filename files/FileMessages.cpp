#include "files/FileMessages.h"

#include "app/UiServices.h"
#include "lang/uLanguages.h"

#include <QDir>

void ShowSaveFailure(UiServices& services, const QString& fileName, const QString& reason)
{
    services.ShowMessage(
        GetLangText(QStringLiteral("无法保存文件“%1”。\n%2")).arg(QDir::toNativeSeparators(fileName), reason));
}

void ShowReadFailure(UiServices& services, const QString& fileName, const QString& reason)
{
    services.ShowMessage(
        GetLangText(QStringLiteral("无法读取文件“%1”。\n%2")).arg(QDir::toNativeSeparators(fileName), reason));
}
