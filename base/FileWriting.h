#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QFileDevice;

// Replaces a file's whole content with bytes in one step. The bytes go to a temporary file beside the target, which
// is flushed and synced before it takes the target's name, so a full disk or any other write error leaves the old
// file byte for byte as it was and no temporary file behind. A target that exists but is no regular file (a device
// such as /dev/full, a pipe) is written in place: renaming over it would replace the device itself.
//
// Returns false with the system's reason (for example "No space left on device") in error. Folders are not created.
bool WriteWholeFile(const QString& fileName, const QByteArray& bytes, QString* error);

// A file written in parts, for what is too large to hold whole: it takes the target's name at Commit, synced as
// WriteWholeFile's; without Commit (an error, a refusal part-way) the old file stays as it was and no temporary file is
// left. A target that is no regular file is written in place, as by WriteWholeFile. Each call returns false with the
// system's reason in error.
class FileInParts final
{
public:
    explicit FileInParts(const QString& fileName);
    ~FileInParts();
    FileInParts(const FileInParts&) = delete;
    FileInParts& operator=(const FileInParts&) = delete;

    bool Open(QString* error);
    bool Write(const QByteArray& bytes, QString* error);
    bool Commit(QString* error);

private:
    QString m_fileName;
    std::unique_ptr<QFileDevice> m_file;
    bool m_inPlace = false;
};
