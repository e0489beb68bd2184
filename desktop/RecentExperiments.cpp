/*
 * Keeps a newest-first list of file paths under one settings key, capped at kLimit entries. Each
 * change reads the stored list through Files(), edits it and writes it back through Store(), which
 * syncs at once so the next run sees it.
 */
#include "desktop/RecentExperiments.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString kKey = QStringLiteral("RecentExperiments/files");

QString Normalised(const QString& fileName)
{
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

} // namespace

RecentExperiments::RecentExperiments(QSettings& settings) : m_settings(settings) {}

QStringList RecentExperiments::Files() const
{
    QStringList files = m_settings.value(kKey).toStringList();
    // Empty entries are dropped before the cap, so a stored list with blanks still yields up to
    // kLimit paths.
    files.removeAll(QString());
    return files.mid(0, kLimit);
}

void RecentExperiments::Add(const QString& fileName)
{
    const QString path = Normalised(fileName);
    QStringList files = Files();
    files.removeAll(path);
    files.prepend(path);
    Store(files.mid(0, kLimit));
}

void RecentExperiments::Remove(const QString& fileName)
{
    QStringList files = Files();
    // Only a matching entry causes a write; an unknown path leaves the settings untouched.
    if (files.removeAll(Normalised(fileName)) > 0)
        Store(files);
}

QStringList RecentExperiments::DropMissing()
{
    QStringList kept;
    QStringList missing;
    for (const QString& file : Files())
        (QFileInfo(file).isFile() ? kept : missing).append(file);
    if (!missing.isEmpty())
        Store(kept);
    return missing;
}

void RecentExperiments::Store(const QStringList& files)
{
    m_settings.setValue(kKey, files);
    m_settings.sync();
}
