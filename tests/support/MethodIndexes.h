#pragma once

// The index the standard-curve method is stored under (JudgmentMethodIdx, method_index): tests name it to choose the
// method and to check what a file or store holds.
constexpr int kStandardCurveIndex = 5;
