/*
 * Fits a standard curve through the plate's standard wells and derives what the plate report needs
 * from it. The levels are flattened into one well list for FitCurve, and the fit's well indices
 * map back to well names and per-level left-out counts. A successful fit then yields per-level
 * rows with mean response, back-calculated concentration, recovery and CV, the quantitation range,
 * a limit of detection from the zero standard, and a hook-effect flag.
 */
#include "calc/StandardCurveFit.h"

#include <algorithm>
#include <cmath>

namespace {

// Mean plus (falling: minus) three standard deviations of the zero standard's wells, read off the curve.
std::optional<double> LimitOfDetection(const QVector<StandardLevel>& levels, const FittedCurve& curve)
{
    // Only the first zero-concentration level with at least two wells counts; with no such level
    // the limit is absent.
    for (const StandardLevel& level : levels) {
        if (level.concentration != 0 || level.responses.size() < 2)
            continue;
        double mean = 0;
        for (double y : level.responses)
            mean += y;
        mean /= level.responses.size();
        double squares = 0;
        for (double y : level.responses)
            squares += (y - mean) * (y - mean);
        // Sample standard deviation with n-1: zero wells 0.05 and 0.07 give mean 0.06 and SD about
        // 0.0141, so a rising curve is read at about 0.1024.
        const double sd = std::sqrt(squares / (level.responses.size() - 1));
        return curve.ConcentrationAt(curve.Rising() ? mean + 3 * sd : mean - 3 * sd).concentration;
    }
    return std::nullopt;
}

} // namespace

StandardCurveFit FitStandardCurve(const QVector<StandardLevel>& levels, CurveModel model, CurveWeighting weighting,
                                  const QString& unit)
{
    QVector<StandardWell> wells;
    QStringList names;
    QVector<int> levelOfWell;
    for (int level = 0; level < levels.size(); ++level) {
        for (int i = 0; i < levels[level].responses.size(); ++i) {
            wells.append({levels[level].concentration, levels[level].responses[i]});
            names.append(levels[level].wellNames.value(i));
            levelOfWell.append(level);
        }
    }

    const CurveFitResult fit = FitCurve(wells, model, weighting);
    StandardCurveFit outcome;
    outcome.problem = fit.problem;
    outcome.neededLevels = fit.neededLevels;
    outcome.degenerate = fit.degenerate;
    if (fit.wellIndex >= 0)
        outcome.wellName = names.value(fit.wellIndex);
    if (!fit.Ok())
        return outcome;

    StandardCurve result;
    result.model = model;
    result.weighting = model == CurveModel::PointToPoint ? CurveWeighting::None : weighting;
    result.unit = unit;
    result.curve = *fit.curve;
    result.rSquared = fit.rSquared;
    bool anyNonZero = false;
    for (const StandardLevel& level : levels) {
        StandardLevelResult row;
        row.id = level.id;
        row.concentration = level.concentration;
        row.wellNames = level.wellNames;
        row.responses = level.responses;
        double sum = 0;
        for (double y : level.responses)
            sum += y;
        row.meanResponse = level.responses.isEmpty() ? 0 : sum / level.responses.size();
        // The level's mean response is read off the fitted curve; recovery needs both a reading
        // and a positive nominal concentration, so the zero standard never gets one.
        row.backCalculated = result.curve.ConcentrationAt(row.meanResponse).concentration;
        if (row.backCalculated && level.concentration > 0)
            row.recoveryPercent = *row.backCalculated / level.concentration * 100;
        row.cvPercent = CvPercent(level.responses);
        result.standards.append(row);
        if (level.concentration > 0 && (!anyNonZero || level.concentration < result.lloq)) {
            result.lloq = level.concentration;
            anyNonZero = true;
        }
        result.uloq = std::max(result.uloq, level.concentration);
    }
    for (int index : fit.leftOut)
        ++result.standards[levelOfWell[index]].wellsLeftOut;
    result.lod = LimitOfDetection(levels, result.curve);
    // The check compares the two highest levels, relying on the increasing order and on standards
    // holding one row per level: on a rising curve, means of 2.1 then 1.9 set the flag.
    const int top = static_cast<int>(levels.size()) - 1;
    if (top >= 1) {
        const double last = result.standards[top].meanResponse;
        const double before = result.standards[top - 1].meanResponse;
        result.hookEffect = result.curve.Rising() ? last < before : last > before;
    }
    outcome.curve = result;
    return outcome;
}
