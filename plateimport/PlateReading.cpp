#include "plateimport/PlateReading.h"

#include <cmath>

int PlateReading::CountOf(WellState state) const
{
    int count = 0;
    for (const WellReading& well : m_wells)
        count += well.state == state ? 1 : 0;
    return count;
}

QStringList PlateReading::WellsIn(WellState state) const
{
    QStringList names;
    for (int col = 0; col < kCols; ++col)
        for (int row = 0; row < kRows; ++row)
            if (At(row, col).state == state)
                names << WellName(row, col);
    return names;
}

PlateReading DifferenceOf(const PlateReading& measured, const PlateReading& reference)
{
    PlateReading result;
    result.title = measured.title + QStringLiteral(" − ") + reference.title;
    for (int row = 0; row < PlateReading::kRows; ++row) {
        for (int col = 0; col < PlateReading::kCols; ++col) {
            const WellReading& a = measured.At(row, col);
            const WellReading& b = reference.At(row, col);
            WellReading& out = result.At(row, col);
            if (a.state == WellState::Missing || b.state == WellState::Missing)
                out.state = WellState::Missing;
            else if (a.state == WellState::Overflow || b.state == WellState::Overflow)
                out.state = WellState::Overflow;
            else if (const double difference = a.od - b.od; std::isfinite(difference))
                out = {WellState::Value, difference};
            else
                // Beyond the largest number: as unusable as a saturated well, and never written as "INF".
                out.state = WellState::Overflow;
        }
    }
    return result;
}

QString WellName(int row, int col)
{
    return QChar(u'A' + row) + QString::number(col + 1);
}
