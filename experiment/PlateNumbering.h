#pragma once

#include "experiment/WellRange.h"

class ExperimentRecord;

// Assigns layout codes to the wells of a selection, as a mouse release on the plate layout grid does:
// 1. every well of the selection that holds a code other than "-" is emptied;
// 2. the missing wells are counted for the whole plate: blank "B", positive "P", negative "N" (each count read with
//    0 for an empty or non-numeric text), then the standards "STD1", "STD2", ... (standard-curve method only, each
//    with the wells per level), then every sample-table row with a non-empty ID (replicates read with 1);
// 3. the "-" wells of the selection, column by column and top to bottom in each column, receive the missing codes
//    in that order;
// 4. wells emptied in step 1 that received nothing become "-" again.
// Wells outside the selection never change. Marks the record changed even when no well changed.
void NumberWells(ExperimentRecord& record, const WellRange& selection);
