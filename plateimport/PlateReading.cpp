/*
 * Holds the well checks and arithmetic of a PlateReading. These cover which block kinds count as
 * absorbance and which Value wells lie outside kLowestOd to kHighestOd. They also count and name
 * wells by state, and build the well-by-well difference used to subtract a reference block. Well
 * names are listed column by column, all rows of the first column before the second.
 */
#include "plateimport/PlateReading.h"

#include "experiment/Well.h"

#include <cmath>

namespace {

// Only wells in the Value state can be out of range; the other states carry no usable od.
bool OutsideRange(const PlateWell& well)
{
    return well.state == PlateWell::State::Value &&
           (well.od < PlateReading::kLowestOd || well.od > PlateReading::kHighestOd);
}

} // namespace

bool IsAbsorbance(BlockKind kind)
{
    return kind == BlockKind::Absorbance || kind == BlockKind::RawAbsorbance || IsCorrectedAbsorbance(kind);
}

bool IsCorrectedAbsorbance(BlockKind kind)
{
    return kind == BlockKind::BlankCorrected || kind == BlockKind::Reduced;
}

QStringList PlateReading::WellsOutsideAbsorbanceRange() const
{
    QStringList names;
    for (int col = 0; col < kCols; ++col)
        for (int row = 0; row < kRows; ++row) {
            if (OutsideRange(At(row, col)))
                names << Well{row, col}.Name();
        }
    return names;
}

int PlateReading::CountOf(PlateWell::State state) const
{
    int count = 0;
    for (const PlateWell& well : m_wells)
        count += well.state == state ? 1 : 0;
    return count;
}

QStringList PlateReading::WellsIn(PlateWell::State state) const
{
    QStringList names;
    for (int col = 0; col < kCols; ++col)
        for (int row = 0; row < kRows; ++row)
            if (At(row, col).state == state)
                names << Well{row, col}.Name();
    return names;
}

// For each well the first matching rule wins: Missing, then Failed, then Overflow, then an
// out-of-range side, which also gives Overflow. A Failed well minus a Missing well is therefore
// Missing, while 0.5 minus 0.1 gives Value 0.4. The identity follows the measured side unless the
// reference is not an absorbance.
PlateReading DifferenceOf(const PlateReading& measured, const PlateReading& reference)
{
    using State = PlateWell::State;
    PlateReading result;
    // The titles and names are joined with a minus sign even when empty, so two empty names give "
    // − ".
    result.title = measured.title + QStringLiteral(" − ") + reference.title;
    result.name = measured.name + QStringLiteral(" − ") + reference.name;
    result.line = measured.line;
    result.identity = measured.identity;
    // A difference is no absorbance when either side is none.
    if (!IsAbsorbance(reference.identity.kind))
        result.identity.kind = reference.identity.kind;
    for (int row = 0; row < PlateReading::kRows; ++row) {
        for (int col = 0; col < PlateReading::kCols; ++col) {
            const PlateWell& a = measured.At(row, col);
            const PlateWell& b = reference.At(row, col);
            PlateWell& out = result.At(row, col);
            if (a.state == State::Missing || b.state == State::Missing)
                out.state = State::Missing;
            else if (a.state == State::Failed || b.state == State::Failed)
                out.state = State::Failed;
            else if (a.state == State::Overflow || b.state == State::Overflow)
                out.state = State::Overflow;
            else if (OutsideRange(a) || OutsideRange(b))
                // What no absorbance reader reports has no usable difference, however harmless it would look.
                out.state = State::Overflow;
            else if (const double difference = a.od - b.od; std::isfinite(difference))
                out = {State::Value, difference};
            else
                // Beyond the largest number: as unusable as a saturated well, and never written as "INF".
                out.state = State::Overflow;
        }
    }
    return result;
}
