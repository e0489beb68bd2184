#pragma once

#include "plateimport/PlateFile.h"
#include "plateimport/PlateReading.h"

#include <QString>

#include <functional>
#include <optional>

class ExperimentRecord;
class UiServices;

// Shows what a file holds and lets the user choose the plate to write: the preview dialog in the program, a scripted
// stand-in in tests.
class PlatePreview
{
public:
    virtual ~PlatePreview() = default;

    // Reads another sheet of the same workbook.
    using SheetReader = std::function<PlateFileContents(const QString& sheet)>;

    // contents holds at least one plate. Returns the plate to write (one block, or the difference of two), or
    // nothing when the user cancelled.
    virtual std::optional<PlateReading> Choose(const QString& fileName, const PlateFileContents& contents,
                                               const SheetReader& readSheet) = 0;
};

// "Import absorbances from file…" and a file dropped on the absorbance grid: asks for the file when path is empty,
// reads it, shows what it holds through the preview (with the tables it could not read), asks before wells that the
// plate layout uses keep their old values because the file lacks them, writes the chosen plate into the record
// (marking it changed) and then names the saturated wells, those without a reading and those the file did not
// cover. A file without a plate shows a message that says where recognition stopped and what was expected there,
// and nothing changes. Returns true when a plate was written.
bool ImportAbsorbancesFromFile(ExperimentRecord& record, UiServices& services, PlatePreview& preview,
                               const QString& path = QString());
