#pragma once

#include <QString>

// The family every window of the program draws its texts in: an installed Simplified Chinese family that draws Latin
// too ("Noto Sans CJK SC", else "WenQuanYi Micro Hei"), so Chinese and Latin come from one font without a search for
// a fallback per script; "Microsoft YaHei", the family the windows were laid out in, where neither is installed.
QString WindowFontFamily();
