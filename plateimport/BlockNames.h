#pragma once

#include "plateimport/PlateReading.h"

#include <QString>
#include <QVector>

#include <optional>

// Completes a block's identity from its own words (plate.title: a label after its rows, a column header, the line
// above it) over what the file's header lines said (plate.identity on entry). A header's read mode (fluorescence,
// luminescence) stays unless the block's words name another kind of quantity; otherwise the words win.
void SettleIdentity(PlateReading& plate);

// The wavelength a block's words name: "450 nm", "OD600", "A450", "Raw Data (450)", "Read 1:450", a bare "450".
QString WavelengthNamedBy(const QString& text);

// Names every block by what it is, in the current language: "Plate02 · 450 nm · raw", "read 3 (00:01:00) · 600 nm".
// Blocks that would share a name get the line they begin on, and a further number where that is shared too.
void NameBlocks(QVector<PlateReading>& plates);

// The block a user means by a text: a 1-based number, or words that all occur in one block's name (in any letter
// case: "Plate02 450"). Nothing when no block or several blocks fit; candidates then holds the 0-based indexes of
// those that fit.
std::optional<int> FindBlock(const QVector<PlateReading>& plates, const QString& text, QVector<int>& candidates);
