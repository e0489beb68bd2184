#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A small tmpfs mounted on a temporary folder for one test and unmounted with the object: a disk that can be filled
// to the last byte or made read-only, for root as well. Mounting needs root (CI runs the tests as root); elsewhere
// Mount gives nothing and the reason, for the test to skip with.
class ScratchMount final
{
public:
    static std::unique_ptr<ScratchMount> Mount(QString* why, const QString& size = QStringLiteral("4m"));
    ~ScratchMount();

    QString Path() const { return m_dir.path(); }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }

    // Fills the file system with a file of zeros, then gives back `room` bytes (whole pages), so that a write of more
    // than that meets the full disk part-way.
    void Fill(qint64 room = 0);
    // Mounts it again read-only: its files stay readable, and nothing can be created or changed there.
    bool MakeReadOnly();

private:
    ScratchMount() = default;

    QTemporaryDir m_dir;
    bool m_mounted = false;
};
