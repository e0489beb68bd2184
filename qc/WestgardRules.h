#pragma once

#include <QFlags>
#include <QString>
#include <QVector>

// The Westgard control rules, evaluated on the distances of a control's values from their mean in standard
// deviations (z), in run order.
enum class WestgardRule {
    OneThreeS = 0x01,  // 1-3s: this value lies beyond 3 SD
    TwoTwoS = 0x02,    // 2-2s: this and the previous value lie beyond 2 SD on the same side
    RangeFourS = 0x04, // R-4s: this and the previous value lie beyond 2 SD on opposite sides
    FourOneS = 0x08,   // 4-1s: this and the three previous values lie beyond 1 SD on the same side
    TenX = 0x10,       // 10-x: this and the nine previous values lie on the same side of the mean
};
Q_DECLARE_FLAGS(WestgardRules, WestgardRule)
Q_DECLARE_OPERATORS_FOR_FLAGS(WestgardRules)

// All rules in the order of the table a lab reads them in.
const QVector<WestgardRule>& AllWestgardRules();

// The rule's usual name, the same in every language: "1-3s", "2-2s", "R-4s", "4-1s", "10-x".
QString WestgardRuleName(WestgardRule rule);

// The rules each value breaks, one entry per z. A rule is marked on the value that completes its pattern, so a
// long run beyond a limit is flagged on every value from the one that completes it on. "Beyond" is strict: a
// value of exactly 3 SD breaks no 1-3s, a value on the mean breaks a 10-x run.
QVector<WestgardRules> EvaluateWestgard(const QVector<double>& z);
