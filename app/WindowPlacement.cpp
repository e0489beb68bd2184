/*
 * Chooses and restores the main window's geometry across runs. LoadPlacement reads the saved
 * rectangle and maximised flag, ChoosePlacement keeps them or computes a default from the screens'
 * available areas, and ShowPlaced supplies those areas with the primary screen first and applies
 * the result. SavePlacement stores the normal geometry, so a maximised window comes back to its
 * unmaximised size.
 */
#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace {

const QString kGeometryKey = QStringLiteral("MainWindow/geometry");
const QString kMaximizedKey = QStringLiteral("MainWindow/maximized");

} // namespace

WindowPlacement ChoosePlacement(const std::optional<WindowPlacement>& saved, QSize design,
                                const QList<QRect>& availableAreas)
{
    // With no screens reported, the design size is placed at the origin, not maximised.
    if (availableAreas.isEmpty())
        return {QRect(QPoint(0, 0), design), false};
    if (saved && saved->geometry.isValid()) {
        for (const QRect& area : availableAreas) {
            // The saved rectangle must lie wholly inside a single area; one that straddles two
            // screens falls back to the default.
            if (area.contains(saved->geometry))
                return *saved;
        }
    }
    const QRect& area = availableAreas.constFirst();
    QRect centred(QPoint(0, 0), design);
    centred.moveCenter(area.center());
    // The window manager's frame and title bar come on top of the window's own size.
    const QSize framed = design + QSize(8, 32);
    // Example: design 1280x800 needs 1288x832; on a 1366x728 area it does not fit, so the window
    // is maximised with geometry 1280x728 at the area's corner.
    if (framed.width() > area.width() || framed.height() > area.height())
        return {QRect(area.topLeft(), area.size().boundedTo(design)), true};
    return {centred, false};
}

std::optional<WindowPlacement> LoadPlacement(QSettings& settings)
{
    const QRect geometry = settings.value(kGeometryKey).toRect();
    // A missing or malformed entry reads as an invalid QRect, which means nothing was saved.
    if (!geometry.isValid())
        return std::nullopt;
    return WindowPlacement{geometry, settings.value(kMaximizedKey, false).toBool()};
}

void SavePlacement(const QWidget& window, QSettings& settings)
{
    settings.setValue(kGeometryKey, window.normalGeometry());
    settings.setValue(kMaximizedKey, window.isMaximized());
}

void ShowPlaced(QWidget& window, QSettings& settings, QSize design)
{
    QList<QRect> areas;
    // The screen the window would open on comes first, so that a new placement lands there.
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    const WindowPlacement placement = ChoosePlacement(LoadPlacement(settings), design, areas);
    window.setGeometry(placement.geometry);
    if (placement.maximized)
        window.showMaximized();
    else
        window.show();
}
