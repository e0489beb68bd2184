#pragma once

#include "desktop/RecoveryFile.h"

#include <QString>

#include <memory>

class QLockFile;

// One running program's place for its recovery file. Each program that runs at the same time (a second one started
// from the file manager, say) holds its own slot through a lock file, so two programs never write over each other's
// copy. A slot whose program died (crash, SIGKILL, power cut) is free again, and the next program that claims it
// finds the copy it left. Slots are taken lowest first, so after one program crashed the next start gets its file.
class RecoverySlot final
{
public:
    static constexpr int kMaxSlots = 8;

    // The user's data folder for the copies: "recovery" inside the application's data location.
    static QString DefaultFolder();

    // The first slot in the folder that no running program holds; nullptr when every slot is taken or the folder
    // cannot be created or written, and then why receives the reason, ready to show. The slot stays claimed until
    // the object is destroyed.
    static std::unique_ptr<RecoverySlot> Claim(const QString& folder, QString* why = nullptr);

    ~RecoverySlot();

    int Index() const { return m_index; }
    RecoveryFile File() const { return RecoveryFile(m_fileName); }

private:
    RecoverySlot(int index, std::unique_ptr<QLockFile> lock, QString fileName);

    int m_index;
    std::unique_ptr<QLockFile> m_lock;
    QString m_fileName;
};
