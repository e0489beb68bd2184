#include "base/FileWriting.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace {

bool Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// Some file systems only report a failed write when the data reaches the disk.
bool SyncToDisk(int handle, QString* error)
{
#ifdef Q_OS_UNIX
    if (handle >= 0 && ::fsync(handle) != 0 && errno != EINVAL && errno != ENOTSUP)
        return Fail(error, QString::fromLocal8Bit(std::strerror(errno)));
#else
    Q_UNUSED(handle);
    Q_UNUSED(error);
#endif
    return true;
}

// Writes every byte, or fails with the system's reason. A disk that fills up part-way takes some bytes without an
// error; only the next write meets the full disk and says so, where a single write would leave no reason at all.
bool WriteAll(QFileDevice& file, const QByteArray& bytes, QString* error)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            return Fail(error, file.error() == QFileDevice::NoError ? QStringLiteral("the file could not be written")
                                                                    : file.errorString());
        }
        done += written;
    }
    return true;
}

} // namespace

bool WriteWholeFile(const QString& fileName, const QByteArray& bytes, QString* error)
{
    FileInParts file(fileName);
    return file.Open(error) && file.Write(bytes, error) && file.Commit(error);
}

FileInParts::FileInParts(const QString& fileName) : m_fileName(fileName) {}

// A QSaveFile destroyed without commit removes its temporary file.
FileInParts::~FileInParts() = default;

bool FileInParts::Open(QString* error)
{
    const QFileInfo target(m_fileName);
    m_inPlace = target.exists() && !target.isFile() && !target.isDir();
    if (m_inPlace)
        m_file = std::make_unique<QFile>(m_fileName);
    else
        m_file = std::make_unique<QSaveFile>(m_fileName);
    // Unbuffered: every write reaches the file at once, so a full disk is met by a write that can say why. Through
    // a buffer it is met by flush(), which reports a disk that took part of the bytes only as "Unknown error".
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Fail(error, m_file->errorString());
    return true;
}

bool FileInParts::Write(const QByteArray& bytes, QString* error)
{
    return WriteAll(*m_file, bytes, error);
}

bool FileInParts::Commit(QString* error)
{
    if (m_inPlace)
        return true;
    if (!SyncToDisk(m_file->handle(), error))
        return false;
    if (!static_cast<QSaveFile&>(*m_file).commit())
        return Fail(error, m_file->errorString());
    return true;
}
