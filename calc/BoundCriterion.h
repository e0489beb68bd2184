#pragma once

#include "experiment/StandardCurve.h"

#include <QString>

#include <optional>

// Whether a criterion holds for a concentration known only to lie beyond a bound (below the LLOQ or above the ULOQ,
// the limit times the dilution). Decided only for a plain comparison of the concentration's name with a number
// ("C>=5", "C < 2.5") and only when the whole open interval beyond the bound lies on one side of it; none for any
// other criterion or a bound that does not decide, so that a value outside the range is never guessed.
std::optional<bool> CriterionBeyondBound(const QString& criterion, const QString& name, ConcentrationFlag side,
                                         double bound);
