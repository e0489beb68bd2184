#include "calc/BoundCriterion.h"

#include "base/NumberFormat.h"

#include <QRegularExpression>

std::optional<bool> CriterionBeyondBound(const QString& criterion, const QString& name, ConcentrationFlag side,
                                         double bound)
{
    static const QRegularExpression comparison(QStringLiteral("^\\s*(\\w+)\\s*(>=|<=|>|<)\\s*([-+0-9.eE]+)\\s*$"));
    const QRegularExpressionMatch match = comparison.match(criterion);
    if (!match.hasMatch() || match.captured(1) != name)
        return std::nullopt;
    const std::optional<double> limit = ParseDecimal(match.captured(3));
    if (!limit)
        return std::nullopt;
    const bool greater = match.captured(2).startsWith(QLatin1Char('>'));
    // Below the range every concentration is under the bound: at or under the limit, "C > k" and "C >= k" fail
    // and "C < k", "C <= k" hold. Above the range every concentration is over the bound: at or over the limit the
    // reverse.
    switch (side) {
    case ConcentrationFlag::BelowLloq:
        if (bound <= *limit)
            return !greater;
        break;
    case ConcentrationFlag::AboveUloq:
        if (bound >= *limit)
            return greater;
        break;
    case ConcentrationFlag::None:
        break;
    }
    return std::nullopt;
}
