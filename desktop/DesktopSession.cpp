#include "desktop/DesktopSession.h"

#include "desktop/RecoverySlot.h"

#include <QStandardPaths>

DesktopSession::Locations DesktopSession::UserLocations()
{
    return {QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/corvane-elisa.ini"),
            RecoverySlot::DefaultFolder()};
}

DesktopSession::DesktopSession(const Locations& locations)
    : m_settings(locations.settingsFile, QSettings::IniFormat), m_recent(m_settings),
      m_slot(RecoverySlot::Claim(locations.recoveryFolder))
{}

DesktopSession::~DesktopSession() = default;

std::optional<RecoveryFile> DesktopSession::Recovery() const
{
    if (!m_slot)
        return std::nullopt;
    return m_slot->File();
}
