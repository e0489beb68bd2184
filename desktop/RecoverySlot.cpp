#include "desktop/RecoverySlot.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

QString RecoverySlot::DefaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery");
}

std::unique_ptr<RecoverySlot> RecoverySlot::Claim(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return nullptr;
    const QDir dir(folder);
    for (int index = 0; index < kMaxSlots; ++index) {
        const QString stem = QStringLiteral("experiment-%1").arg(index);
        auto lock = std::make_unique<QLockFile>(dir.filePath(stem + QStringLiteral(".lock")));
        // A lock left by a program that no longer runs is taken over at once; age plays no part.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0))
            return std::unique_ptr<RecoverySlot>(
                new RecoverySlot(index, std::move(lock), dir.filePath(stem + QStringLiteral(".ezz"))));
    }
    return nullptr;
}

RecoverySlot::RecoverySlot(int index, std::unique_ptr<QLockFile> lock, QString fileName)
    : m_index(index), m_lock(std::move(lock)), m_fileName(std::move(fileName))
{}

RecoverySlot::~RecoverySlot() = default;
