#pragma once

#include <QStringList>

class QSettings;

// The experiment files opened or saved last, newest first, kept in the user's settings between runs. Paths are
// stored absolute and clean, so one file reached by two paths ("a/../b.ezz") is listed once.
class RecentExperiments final
{
public:
    static constexpr int kLimit = 10;

    explicit RecentExperiments(QSettings& settings);

    QStringList Files() const;
    // Puts the file first, removing an older entry of it and anything beyond the limit.
    void Add(const QString& fileName);
    void Remove(const QString& fileName);
    // Removes the files that no longer exist and returns them, so the caller can say so.
    QStringList DropMissing();

private:
    void Store(const QStringList& files);

    QSettings& m_settings;
};
