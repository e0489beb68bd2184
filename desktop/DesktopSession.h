#pragma once

#include "desktop/RecentExperiments.h"
#include "desktop/RecoveryFile.h"

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

class RecoverySlot;

// What the desktop program keeps beside its experiments for one run: the user's settings with the recent
// experiments, and the recovery slot it holds while it runs. The program makes one at start; tests make theirs in a
// scratch folder.
class DesktopSession final
{
public:
    struct Locations
    {
        QString settingsFile;
        QString recoveryFolder;
    };
    // The user's configuration folder for the settings (INI), the user's data folder for the recovery copies.
    static Locations UserLocations();

    explicit DesktopSession(const Locations& locations);
    ~DesktopSession();

    RecentExperiments& Recent() { return m_recent; }
    // The user's settings file, for what else the program keeps between runs (the main window's placement).
    QSettings& Settings() { return m_settings; }
    // This program's recovery copy; nothing when every slot is held by other running programs or the folder cannot
    // be made, and then no copy is kept.
    std::optional<RecoveryFile> Recovery() const;
    // Why there is no recovery copy, as a message ready to show once; empty while the slot is held.
    const QString& RecoveryProblem() const { return m_recoveryProblem; }

private:
    QSettings m_settings;
    RecentExperiments m_recent;
    QString m_recoveryProblem;
    std::unique_ptr<RecoverySlot> m_slot;
};
