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

bool WriteInPlace(const QString& fileName, const QByteArray& bytes, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Fail(error, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush())
        return Fail(error, file.errorString());
    return true;
}

} // namespace

bool WriteWholeFile(const QString& fileName, const QByteArray& bytes, QString* error)
{
    const QFileInfo target(fileName);
    if (target.exists() && !target.isFile() && !target.isDir())
        return WriteInPlace(fileName, bytes, error);

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(error, file.errorString());
    // A small file sits in the device's buffer and write() reports every byte as written; only flush() meets the
    // full disk. QSaveFile::commit() would rename the empty temporary file over the old one all the same.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return Fail(error, file.errorString());
    if (!SyncToDisk(file.handle(), error))
        return false;
    if (!file.commit())
        return Fail(error, file.errorString());
    return true;
}
