/*
 * Opens the INI settings and claims a recovery slot for this run, keeping a translated message
 * when no slot can be had.
 */
#include "desktop/DesktopSession.h"

#include "base/UserFolders.h"
#include "desktop/RecoverySlot.h"
#include "lang/Language.h"

DesktopSession::Locations DesktopSession::UserLocations()
{
    return {SettingsFile(), RecoveryFolder()};
}

DesktopSession::DesktopSession(const Locations& locations)
    : m_settings(locations.settingsFile, QSettings::IniFormat), m_recent(m_settings)
{
    QString why;
    // A failed claim leaves m_slot null, so Recovery returns nothing from then on.
    m_slot = RecoverySlot::Claim(locations.recoveryFolder, &why);
    if (!m_slot) {
        m_recoveryProblem =
            Translate(QStringLiteral("未保存的工作没有恢复副本：%1\n程序意外退出时，未保存的工作会丢失。")).arg(why);
    }
}

DesktopSession::~DesktopSession() = default;

std::optional<RecoveryFile> DesktopSession::Recovery() const
{
    if (!m_slot)
        return std::nullopt;
    return m_slot->File();
}
