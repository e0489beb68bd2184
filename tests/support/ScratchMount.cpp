/*
 * Mounts a tmpfs of a chosen size on a temporary folder, which tests can then fill or remount
 * read-only; the mount is removed when the object is destroyed.
 */
#include "support/ScratchMount.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>
#endif

std::unique_ptr<ScratchMount> ScratchMount::Mount(QString* why, const QString& size)
{
#ifdef Q_OS_LINUX
    // Only root may mount, so any other user gets a null result and a reason to skip with.
    if (::geteuid() != 0) {
        *why = QStringLiteral("mounting a small tmpfs needs root (CI runs the tests as root)");
        return nullptr;
    }
    std::unique_ptr<ScratchMount> mount(new ScratchMount);
    const QByteArray path = QFile::encodeName(mount->m_dir.path());
    const QByteArray options = QStringLiteral("size=%1").arg(size).toLatin1();
    // errno still holds the cause from the failed mount call when strerror reads it.
    if (!mount->m_dir.isValid() || ::mount("tmpfs", path.constData(), "tmpfs", 0, options.constData()) != 0) {
        *why = QStringLiteral("cannot mount a tmpfs here: ") + QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    mount->m_mounted = true;
    return mount;
#else
    *why = QStringLiteral("mounting a small tmpfs is done on Linux only");
    return nullptr;
#endif
}

ScratchMount::~ScratchMount()
{
#ifdef Q_OS_LINUX
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
#endif
}

void ScratchMount::Fill(qint64 room)
{
    QFile filler(FilePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, '\0');
    // Writes 4096-byte blocks of zeros until a short write shows the disk is full.
    while (filler.write(block) == block.size()) {
    }
    if (room > 0)
        filler.resize(std::max<qint64>(0, filler.size() - room));
}

bool ScratchMount::MakeReadOnly()
{
#ifdef Q_OS_LINUX
    const QByteArray path = QFile::encodeName(m_dir.path());
    return ::mount("tmpfs", path.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
#else
    return false;
#endif
}
