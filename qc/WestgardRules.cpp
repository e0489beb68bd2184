/*
 * Marks, for each z value in order, which Westgard rules it breaks by looking back over the values
 * that end at it. LastAll checks that the last count values all pass a predicate built from the
 * strict Above and Below tests. EvaluateWestgard applies each rule's pattern at every index on its
 * own, so one value can carry several rules.
 */
#include "qc/WestgardRules.h"

namespace {

// True when the `count` values ending at i all satisfy `test`.
template <typename Test> bool LastAll(const QVector<double>& z, int i, int count, Test test)
{
    // Fewer than count values exist up to i: with i of 2 and count 4 the window would start before
    // the first value.
    if (i + 1 < count)
        return false;
    for (int k = i - count + 1; k <= i; ++k) {
        if (!test(z.at(k)))
            return false;
    }
    return true;
}

bool Above(double v, double limit)
{
    return v > limit;
}

bool Below(double v, double limit)
{
    return v < -limit;
}

} // namespace

const QVector<WestgardRule>& AllWestgardRules()
{
    static const QVector<WestgardRule> rules = {WestgardRule::OneThreeS, WestgardRule::TwoTwoS,
                                                WestgardRule::RangeFourS, WestgardRule::FourOneS, WestgardRule::TenX};
    return rules;
}

QString WestgardRuleName(WestgardRule rule)
{
    switch (rule) {
    case WestgardRule::OneThreeS:
        return QStringLiteral("1-3s");
    case WestgardRule::TwoTwoS:
        return QStringLiteral("2-2s");
    case WestgardRule::RangeFourS:
        return QStringLiteral("R-4s");
    case WestgardRule::FourOneS:
        return QStringLiteral("4-1s");
    case WestgardRule::TenX:
        return QStringLiteral("10-x");
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

QVector<WestgardRules> EvaluateWestgard(const QVector<double>& z)
{
    QVector<WestgardRules> result(z.size());
    // above(2) builds a predicate true for z strictly over 2; below(2) builds one true for z
    // strictly under -2.
    const auto above = [](double limit) { return [limit](double v) { return Above(v, limit); }; };
    const auto below = [](double limit) { return [limit](double v) { return Below(v, limit); }; };
    for (int i = 0; i < z.size(); ++i) {
        WestgardRules& rules = result[i];
        if (Above(z.at(i), 3) || Below(z.at(i), 3))
            rules |= WestgardRule::OneThreeS;
        if (LastAll(z, i, 2, above(2)) || LastAll(z, i, 2, below(2)))
            rules |= WestgardRule::TwoTwoS;
        // Example: z of 2.5 then -2.1 sets R-4s on the second value only; it breaks no 2-2s, as
        // the two lie on opposite sides.
        if (i >= 1 && ((Above(z.at(i - 1), 2) && Below(z.at(i), 2)) || (Below(z.at(i - 1), 2) && Above(z.at(i), 2))))
            rules |= WestgardRule::RangeFourS;
        if (LastAll(z, i, 4, above(1)) || LastAll(z, i, 4, below(1)))
            rules |= WestgardRule::FourOneS;
        if (LastAll(z, i, 10, above(0)) || LastAll(z, i, 10, below(0)))
            rules |= WestgardRule::TenX;
    }
    return result;
}
