/*
 * Keeps, for each kind of file, the folder of the last path chosen in a file dialog, and picks the
 * folder a dialog starts in. Kind makes the key; Remember and Remembered write and read it under
 * the "DialogFolders/" settings group when settings are set, and in an in-memory hash otherwise.
 * StartFolder uses a remembered folder only while it still exists.
 */
#include "app/DialogFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kGroup = QStringLiteral("DialogFolders/");

} // namespace

QString DialogFolders::Kind(const FileDialogRequest& request)
{
    if (!request.defaultExt.isEmpty())
        return request.defaultExt.toLower();
    // With no default extension, the first "*.ext" in the filter is the kind: "Data (*.ezz);;All
    // (*)" gives "ezz". No filter gives "folder", and a filter with no such pattern gives "any".
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(request.filter);
    if (match.hasMatch())
        return match.captured(1).toLower();
    return request.filter.isEmpty() ? QStringLiteral("folder") : QStringLiteral("any");
}

QString DialogFolders::Remembered(const QString& kind) const
{
    if (m_settings)
        return m_settings->value(kGroup + kind).toString();
    return m_folders.value(kind);
}

QString DialogFolders::StartFolder(const FileDialogRequest& request) const
{
    const QString remembered = Remembered(Kind(request));
    // A remembered folder that has since been deleted or renamed is passed over, so the dialog
    // falls back to the caller's folder or to Documents.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    if (!request.initialDir.isEmpty())
        return request.initialDir;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void DialogFolders::Remember(const FileDialogRequest& request, const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo chosen(path);
    // A folder dialog answers with the folder itself.
    const QString folder = chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath();
    const QString kind = Kind(request);
    // The key is the group plus the kind, for example "DialogFolders/ezz".
    if (m_settings)
        m_settings->setValue(kGroup + kind, folder);
    else
        m_folders.insert(kind, folder);
}
