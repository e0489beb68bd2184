#pragma once

#include "experiment/ExperimentRecord.h"

#include <QString>

#include <optional>

// Counts as the editor, the files and the records write them: the number's digits, or an empty text for an empty
// field.
QString CountText(std::optional<int> count);

// The name of a count as the editor labels it, in the current language.
QString CountFieldName(ExperimentRecord::CountField field);

// A count typed into the editor or read from a file. An empty text empties the field; a whole number sets it. A text
// that is no whole number ("abc", "1.5", one past the integers) is refused with a message through the record's
// services naming the count and the text, and the field keeps its value. Returns whether the field took the text.
bool EnterCount(ExperimentRecord& record, ExperimentRecord::CountField field, const QString& text);
