#pragma once

#include <QString>

#include <optional>

// The shapes a standard curve can take. x is the standard's concentration, y its blank-corrected response (OD).
enum class CurveModel {
    FourParameter, // y = d + (a - d) / (1 + (x/c)^b), b > 0, c > 0
    FiveParameter, // y = d + (a - d) / (1 + (x/c)^b)^g, b, c, g > 0
    Linear,        // y = k0 + k1 x
    SemiLog,       // y = k0 + k1 log10 x
    LogLog,        // log10 y = k0 + k1 log10 x
    PointToPoint,  // straight lines between the level means on a log10 concentration axis
};

// How the squared residual of each standard well counts in the fit, from the well's observed response.
enum class CurveWeighting {
    None,            // every well alike
    InverseResponse, // 1/y
    InverseSquared,  // 1/y^2
};

// The texts the experiment files keep: "4PL", "5PL", "linear", "semilog", "loglog", "p2p" and "none", "1/y",
// "1/y2". Reading ignores case and blanks around the text; nothing for any other text.
QString CurveModelKey(CurveModel model);
std::optional<CurveModel> CurveModelFromKey(const QString& key);
QString CurveWeightingKey(CurveWeighting weighting);
std::optional<CurveWeighting> CurveWeightingFromKey(const QString& key);

// The name a person reads in the report ("4PL", "Semi-log", ...); the same in both languages.
QString CurveModelName(CurveModel model);

// Distinct non-excluded concentration levels the model needs: 4 for 4PL, 5 for 5PL, 2 for the others.
int MinimumLevels(CurveModel model);

// Whether the model works on log10 of the concentration, so that a zero concentration cannot take part.
bool UsesLogConcentration(CurveModel model);
