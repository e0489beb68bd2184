#include "desktop/RecoverySlot.h"

#include "base/UserFolders.h"
#include "lang/Language.h"

#include <QDir>
#include <QLockFile>

QString RecoverySlot::DefaultFolder()
{
    return RecoveryFolder();
}

std::unique_ptr<RecoverySlot> RecoverySlot::Claim(const QString& folder, QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return nullptr;
    };
    const QString shown = QDir::toNativeSeparators(folder);
    if (!QDir().mkpath(folder))
        return refuse(Translate(QStringLiteral("无法创建文件夹“%1”。")).arg(shown));
    const QDir dir(folder);
    for (int index = 0; index < kMaxSlots; ++index) {
        const QString stem = QStringLiteral("experiment-%1").arg(index);
        auto lock = std::make_unique<QLockFile>(dir.filePath(stem + QStringLiteral(".lock")));
        // A lock left by a program that no longer runs is taken over at once; age plays no part.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0))
            return std::unique_ptr<RecoverySlot>(
                new RecoverySlot(index, std::move(lock), dir.filePath(stem + QStringLiteral(".ezz"))));
        // Only a lock held by another program is worth trying the next slot for.
        if (lock->error() != QLockFile::LockFailedError)
            return refuse(Translate(QStringLiteral("文件夹“%1”无法写入。")).arg(shown));
    }
    return refuse(Translate(QStringLiteral("文件夹“%1”中的%2个恢复副本位置都被其他正在运行的程序占用。"))
                      .arg(shown)
                      .arg(kMaxSlots));
}

RecoverySlot::RecoverySlot(int index, std::unique_ptr<QLockFile> lock, QString fileName)
    : m_index(index), m_lock(std::move(lock)), m_fileName(std::move(fileName))
{}

RecoverySlot::~RecoverySlot() = default;
