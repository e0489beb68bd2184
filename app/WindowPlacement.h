#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

class QSettings;
class QWidget;

// Where a window stands on the desktop: its normal (not maximised) geometry and whether it is maximised.
struct WindowPlacement
{
    QRect geometry;
    bool maximized = false;

    bool operator==(const WindowPlacement& other) const
    {
        return geometry == other.geometry && maximized == other.maximized;
    }
};

// The smallest size the main window may be given; below it, parts of the editor scroll.
inline constexpr QSize kSmallestMainWindow{1024, 640};

// Chooses where the main window opens. The placement saved by the last run is kept when its geometry still lies
// wholly within one screen's available area (a maximised one is maximised again). Otherwise the window opens at the
// size that shows everything (design) centred on the first area, or maximised when that size does not fit there.
WindowPlacement ChoosePlacement(const std::optional<WindowPlacement>& saved, QSize design,
                                const QList<QRect>& availableAreas);

// The placement kept in the settings, if any.
std::optional<WindowPlacement> LoadPlacement(QSettings& settings);
// Keeps the window's normal geometry and maximised state in the settings.
void SavePlacement(const QWidget& window, QSettings& settings);

// Shows the window as ChoosePlacement says, for the screens of this desktop.
void ShowPlaced(QWidget& window, QSettings& settings, QSize design);
