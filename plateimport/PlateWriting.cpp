#include "plateimport/PlateWriting.h"

#include "base/NumberFormat.h"
#include "experiment/AbsorbanceEditing.h"
#include "experiment/ExperimentRecord.h"

PlateWriteSummary WritePlateReading(ExperimentRecord& record, const PlateReading& plate)
{
    PlateWriteSummary summary;
    for (int row = 0; row < PlateReading::kRows; ++row) {
        for (int col = 0; col < PlateReading::kCols; ++col) {
            const WellReading& well = plate.At(row, col);
            if (well.state == WellState::Missing)
                continue;
            record.SetAbsorbance(row, col, well.state == WellState::Value ? FormatFixed(well.od, 4) : SaturationMark());
            ++summary.written;
        }
    }
    summary.saturated = plate.WellsIn(WellState::Overflow);
    summary.missing = plate.WellsIn(WellState::Missing);
    record.MarkChanged();
    return summary;
}
