#pragma once

#include "app/cli/CliSupport.h"

#include <QStringList>

class ExperimentRecord;

enum class PlateFileOutcome {
    Written, // the chosen block is in the record; the calculation may run
    Stopped, // the plate layout uses wells the file lacks or has no reading for: the calculation must not run
    Refused, // the file cannot be read, holds no plate, or the block choice does not fit it
};

// Writes the plate file's chosen block into the record. Refusals are said on stderr. Everything the user must know
// about a plate that was read (tables of the file not read; saturated wells, wells without a reading or not in the
// file; why the calculation stops) is said on stderr and appended to messages, so the JSON result carries it too.
// A file with several blocks, or with tables that were not read beside its only block, needs --block.
PlateFileOutcome ApplyPlateFile(const CliPlateOption& plate, ExperimentRecord& record, QStringList& messages);
