#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, painted in code so they stay sharp at any size and need no image plug-in.
namespace Artwork {

// The top bar's background; drawn at the given size (it is stretched over the whole bar).
QPixmap Banner(const QSize& size);
// The maker's logo for the top bar, 176 x 44.
QPixmap Logo();

enum class CommandIcon { Reading, OpenData, SaveData, Help, Language, Records };
// White line icon of a command panel, 32 x 32 (the reader icon 32 x 34).
QPixmap Icon(CommandIcon which);

// Window and task-bar icon (the same drawing as the installed SVG icon).
QIcon ApplicationIcon();

} // namespace Artwork
