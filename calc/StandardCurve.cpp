/*
 * Turns a fitted standard curve into sample readings and display texts, and builds that curve from
 * the plate's standard levels. FitStandardCurve flattens the levels into one well list for
 * FitCurve, then maps the fit's well indices back to levels to name a failing well and count
 * left-out wells. Read then takes a sample's response back to a diluted concentration with a range
 * flag, using the curve's LLOQ and ULOQ.
 */
#include "calc/StandardCurve.h"

#include "base/NumberFormat.h"

#include <algorithm>
#include <cmath>

QString ConcentrationFlagText(ConcentrationFlag flag)
{
    // None yields an empty string; only the two out-of-range flags have text.
    switch (flag) {
    case ConcentrationFlag::None:
        break;
    case ConcentrationFlag::BelowLloq:
        return QStringLiteral("<LLOQ");
    case ConcentrationFlag::AboveUloq:
        return QStringLiteral(">ULOQ");
    }
    return QString();
}

QString SignificantText(double value)
{
    if (value == 0 || !std::isfinite(value))
        return FormatFixed(value, 0);
    // The number of decimals keeps four significant digits, clamped to 0..9: 0.01234 has magnitude
    // -2 and gets 5 decimals, 1234.5 has magnitude 3 and gets none, as does anything from 10000
    // up.
    const int magnitude = static_cast<int>(std::floor(std::log10(std::abs(value))));
    return FormatFixed(value, std::clamp(3 - magnitude, 0, 9));
}

SampleConcentration StandardCurve::Read(double response, double dilution) const
{
    const FittedCurve::Reading reading = curve.ConcentrationAt(response);
    // Without a concentration the response lies beyond the curve; only the Above side is flagged
    // high, and every other side is flagged low.
    if (!reading.concentration)
        return {std::nullopt,
                reading.side == FittedCurve::Side::Above ? ConcentrationFlag::AboveUloq : ConcentrationFlag::BelowLloq};
    const double inWell = *reading.concentration;
    ConcentrationFlag flag = ConcentrationFlag::None;
    // The flag compares the concentration in the well, before dilution: a well reading 2 with
    // dilution 10 returns 20, flagged against the 2.
    if (inWell < lloq)
        flag = ConcentrationFlag::BelowLloq;
    else if (inWell > uloq)
        flag = ConcentrationFlag::AboveUloq;
    return {inWell * dilution, flag};
}

StandardCurveFit FitStandardCurve(const QVector<StandardLevel>& levels, CurveModel model, CurveWeighting weighting,
                                  const QString& unit)
{
    QVector<StandardWell> wells;
    QStringList names;
    // levelOfWell maps each flat well index back to its level; wellNames.value gives an empty name
    // where a level has fewer names than responses.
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
        row.backCalculated = result.curve.ConcentrationAt(row.meanResponse).concentration;
        if (row.backCalculated && level.concentration > 0)
            row.recoveryPercent = *row.backCalculated / level.concentration * 100;
        result.standards.append(row);
        // lloq becomes the smallest positive concentration, and the first positive level
        // overwrites the initial value whatever it was; a series with no positive level leaves
        // lloq as initialised.
        if (level.concentration > 0 && (!anyNonZero || level.concentration < result.lloq)) {
            result.lloq = level.concentration;
            anyNonZero = true;
        }
        result.uloq = std::max(result.uloq, level.concentration);
    }
    for (int index : fit.leftOut)
        ++result.standards[levelOfWell[index]].wellsLeftOut;
    outcome.curve = result;
    return outcome;
}
