#pragma once

#include "report/ReportBands.h"

#include <QColor>

// The report's look, shared by all of its sections so that a section added later looks like the others.
namespace ReportStyle {

// Text sizes in points (the title, captions and text are 24, 13 and 12 pixels at 96 dpi).
constexpr double kTitlePoints = 18.0;
constexpr double kCaptionPoints = 9.75;
constexpr double kTextPoints = 9.0;
constexpr double kNotePoints = 8.0;  // the sign-off line and the notes under a section's table
constexpr double kTablePoints = 7.5; // the standard-curve panel's table

// How far a long text may shrink (a fraction of its size) before it wraps or is cut: the title to 12 points, values
// and rows to 6.75.
constexpr double kTitleFloor = 12.0 / kTitlePoints;
constexpr double kValueFloor = 0.75;

// A label or column head: bold white text on the accent colour, framed on every side in it.
void SetLabelLook(CellStyle& style);

} // namespace ReportStyle

// The report's one accent colour, #E46D0A: labels, frames, rules and the charts' bars and axes.
QColor ReportAccentColor();
