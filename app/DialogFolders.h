#pragma once

#include "base/UiServices.h"

#include <QHash>
#include <QString>

class QSettings;

// Where a file dialog starts: in the folder the user last opened or saved a file of the same kind from (the kind is
// the dialog's default extension, else the first pattern of its filter), while that folder exists; else the folder
// the caller asked for; else the user's documents folder, never the program's own or the working folder. Kept in the
// settings given, so that the next start remembers them too; only for this run without.
class DialogFolders final
{
public:
    explicit DialogFolders(QSettings* settings = nullptr) : m_settings(settings) {}

    void SetSettings(QSettings* settings) { m_settings = settings; }
    QString StartFolder(const FileDialogRequest& request) const;
    // The user chose path in a dialog of this kind (nothing when cancelled, path empty).
    void Remember(const FileDialogRequest& request, const QString& path);

private:
    static QString Kind(const FileDialogRequest& request);
    QString Remembered(const QString& kind) const;

    QSettings* m_settings = nullptr;
    QHash<QString, QString> m_folders;
};
