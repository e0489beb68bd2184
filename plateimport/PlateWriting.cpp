/*
 * Turns a parsed plate into the experiment's absorbance grid. PlateWellText renders one well's
 * state as grid text. WritePlateReading applies it to every well that has something to write and
 * reports which wells were saturated, failed or absent. WellsInLayout narrows such a well list to
 * the wells the plate layout gives a code.
 */
#include "plateimport/PlateWriting.h"

#include "base/NumberFormat.h"
#include "experiment/AbsorbanceEditing.h"
#include "experiment/ExperimentRecord.h"

QString PlateWellText(const PlateWell& well, const QString& missing)
{
    switch (well.state) {
    case PlateWell::State::Value:
        return FormatFixed(well.od, 4);
    case PlateWell::State::Overflow:
        return SaturationMark();
    case PlateWell::State::Failed:
        return NoReadingMark();
    case PlateWell::State::Missing:
        break;
    }
    return missing;
}

PlateWriteSummary WritePlateReading(ExperimentRecord& record, const PlateReading& plate)
{
    PlateWriteSummary summary;
    for (int row = 0; row < PlateReading::kRows; ++row) {
        for (int col = 0; col < PlateReading::kCols; ++col) {
            const PlateWell& well = plate.At(row, col);
            // Missing wells are skipped, so the grid keeps whatever it already held there; they
            // are still listed in summary.missing below.
            if (well.state == PlateWell::State::Missing)
                continue;
            record.SetAbsorbance(row, col, PlateWellText(well));
            ++summary.written;
        }
    }
    summary.saturated = plate.WellsIn(PlateWell::State::Overflow);
    summary.failed = plate.WellsIn(PlateWell::State::Failed);
    summary.missing = plate.WellsIn(PlateWell::State::Missing);
    // The record is marked changed even when every well was missing and nothing was written.
    record.MarkChanged();
    return summary;
}

QStringList WellsInLayout(const ExperimentRecord& record, const QStringList& wells)
{
    QStringList used;
    for (const QString& well : wells) {
        const std::optional<Well> place = Well::FromName(well);
        if (!place)
            continue;
        const QString code = record.LayoutCode(place->row, place->col).trimmed();
        if (!code.isEmpty() && code != QLatin1String("-"))
            used << well;
    }
    return used;
}
