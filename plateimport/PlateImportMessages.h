#pragma once

#include "plateimport/PlateFile.h"
#include "plateimport/PlateWriting.h"

#include <QString>

// The message, in the current language, that says why the file gave no plate; empty when it gave one. fileName is
// shown as given.
QString PlateProblemMessage(const PlateFileContents& contents, const QString& fileName);

// What the user must know after a plate was written: saturated wells and wells the file did not cover. Empty when
// every well received a value.
QString PlateWriteMessage(const PlateWriteSummary& summary);

// The name of a block in lists and previews: "2: 450 nm", or "2" when the block has no title.
QString BlockLabel(const PlateReading& plate, int index);
