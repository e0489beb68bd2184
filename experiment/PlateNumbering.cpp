/*
 * Fills a selection of the plate layout with the codes the plate still lacks, in three passes over
 * the selection and then one MarkChanged call. The first pass empties coded wells so that the
 * whole-plate count sees their codes as missing. The second hands the missing codes, in a fixed
 * order, to the wells that hold "-", column by column. The third turns every well left empty back
 * into "-".
 */
#include "experiment/PlateNumbering.h"

#include "experiment/ExperimentRecord.h"

#include <QVector>

#include <utility>

namespace {

// The code of a well with no assignment; the fill pass writes only into wells that hold it.
const QString kUnassigned = QStringLiteral("-");

// Counts the wells of the whole plate, not only the selection, that hold exactly this code.
int CountWells(const ExperimentRecord& record, const QString& code)
{
    int count = 0;
    for (int row = 0; row < ExperimentRecord::kRows; ++row)
        for (int col = 0; col < ExperimentRecord::kCols; ++col)
            if (record.LayoutCode(row, col) == code)
                ++count;
    return count;
}

} // namespace

void NumberWells(ExperimentRecord& record, const WellRange& selection)
{
    // Emptying the coded wells of the selection first makes CountWells treat their codes as
    // missing, so they are counted again rather than taken as already placed.
    for (int col = selection.left; col <= selection.right; ++col)
        for (int row = selection.top; row <= selection.bottom; ++row)
            if (record.LayoutCode(row, col) != kUnassigned)
                record.SetLayoutCode(row, col, QString());

    // Each entry pairs a code with how many more wells it needs; the order of the appends is the
    // order in which the wells are filled.
    QVector<std::pair<QString, int>> missing;
    const auto addMissing = [&](const QString& code, int wanted) {
        // Example: 3 replicates wanted and 1 well already coded elsewhere on the plate gives an
        // entry of 2; a code placed often enough, or wanted 0 times, adds nothing.
        const int count = wanted - CountWells(record, code);
        if (count > 0)
            missing.append({code, count});
    };
    // An empty control count places no wells here, though the calculation expects one.
    addMissing(QStringLiteral("B"), record.Count(ExperimentRecord::BlankRepeats).value_or(0));
    addMissing(QStringLiteral("P"), record.Count(ExperimentRecord::PositiveCtrlRepeats).value_or(0));
    addMissing(QStringLiteral("N"), record.Count(ExperimentRecord::NegativeCtrlRepeats).value_or(0));
    for (int level = 1; level <= record.StandardLevelCount(); ++level)
        addMissing(ExperimentRecord::StandardCode(level), record.StandardWellsPerLevel());
    for (const SampleRow& sample : record.SampleTable()) {
        // Rows without an ID (before a sample count is entered) have no code to place.
        if (!sample.id.isEmpty())
            addMissing(sample.id, sample.repeats.value_or(1));
    }

    // entry is the code being placed and given counts its wells so far. For example, with
    // {B,2},{P,1} missing, a column of four "-" wells gets B, B, P, and the loops stop with the
    // fourth well still "-".
    int entry = 0;
    int given = 0;
    for (int col = selection.left; col <= selection.right && entry < missing.size(); ++col) {
        for (int row = selection.top; row <= selection.bottom && entry < missing.size(); ++row) {
            // Wells emptied by the first pass hold an empty code, not "-", so this skips them as
            // well as coded wells.
            if (record.LayoutCode(row, col) != kUnassigned)
                continue;
            record.SetLayoutCode(row, col, missing[entry].first);
            if (++given == missing[entry].second) {
                ++entry;
                given = 0;
            }
        }
    }

    // Every well still empty here was emptied by the first pass and never written by the fill
    // loop.
    for (int col = selection.left; col <= selection.right; ++col)
        for (int row = selection.top; row <= selection.bottom; ++row)
            if (record.LayoutCode(row, col).isEmpty())
                record.SetLayoutCode(row, col, kUnassigned);

    // Called whether or not any well changed.
    record.MarkChanged();
}
