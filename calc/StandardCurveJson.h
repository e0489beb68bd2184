#pragma once

#include "experiment/StandardCurve.h"

#include <QJsonObject>
#include <QJsonValue>

// The plate's curve as the command line's JSON gives it: model and weighting by their file keys, unit, parameters
// ({a, b, c, d, g} for 4PL and 5PL, g = 1 for 4PL; {k0, k1} for the line models; null for point-to-point), r2,
// standards [{id, concentration, od (mean blank-corrected), backCalculated, recoveryPercent, leftOut}], lloq, uloq.
// Values without a number are null.
QJsonObject StandardCurveJson(const StandardCurve& curve);

// A number, or null.
QJsonValue NumberOrNull(const std::optional<double>& value);
