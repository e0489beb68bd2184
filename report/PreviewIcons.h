#pragma once

#include <QIcon>

// The toolbar's six pictures, drawn in code, in the order of the window's image list.
enum class PreviewIcon { Print = 0, Pdf = 1, Jpg = 2, ZoomIn = 3, ZoomOut = 4, Save = 5 };

QIcon PreviewIconImage(PreviewIcon icon);
