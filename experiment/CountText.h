#pragma once

#include "experiment/ExperimentRecord.h"

#include <QString>

#include <optional>

// Counts as the editor, the files and the records write them: the number's digits, or an empty text for an empty
// field.
QString CountText(std::optional<int> count);

// A count typed into the editor or read from a file. An empty text empties the field; a whole number sets it. A text
// that is no whole number ("abc", "3.5", one past the integers): the sample count refuses it with a message through
// the record's services and keeps its value and table; every other count takes it as empty, which the plate reads as
// the default. Returns whether the field took the text.
bool EnterCount(ExperimentRecord& record, ExperimentRecord::CountField field, const QString& text);
