#pragma once

#include "plateimport/PlateReading.h"

#include <QString>

#include <optional>

// What the words of a block's title, label or column header say its numbers are: "Blank 450" blank-corrected
// absorbances, "Conc" a computed quantity, "RFU" fluorescence, "Time [ms]" times. Nothing when the words say
// nothing of it (a sample name, a bare title).
std::optional<BlockKind> KindNamedBy(const QString& text);

// The filter pair of a fluorescence text ("485/530", "Ex 485 Em 530"), or empty.
QString FilterPairIn(const QString& text);

// Whether a line's text is a temperature reading beside the data ("Temperature: 25.1", "T[°C]: 29.4"): never a
// block's name.
bool IsTemperatureNote(const QString& text);

// The words a block's kind is shown with in lists and messages ("raw", "blank-corrected", "fluorescence"); empty
// for absorbances the file says nothing more of.
QString KindWords(BlockKind kind);
