/*
 * Serializes a fitted StandardCurve to the JSON object the command line prints, writing null for
 * every optional number that is absent.
 */
#include "calc/StandardCurveJson.h"

#include <QJsonArray>

QJsonValue NumberOrNull(const std::optional<double>& value)
{
    // An empty optional maps to JSON null, never to 0.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonObject StandardCurveJson(const StandardCurve& curve)
{
    const FittedCurve& fitted = curve.curve;
    QJsonValue parameters(QJsonValue::Null);
    // Logistic models give a to g, any other model except point-to-point gives k0 and k1, and
    // point-to-point leaves parameters null.
    if (fitted.IsLogistic())
        parameters = QJsonObject{{QStringLiteral("a"), fitted.A()},
                                 {QStringLiteral("b"), fitted.B()},
                                 {QStringLiteral("c"), fitted.C()},
                                 {QStringLiteral("d"), fitted.D()},
                                 {QStringLiteral("g"), fitted.G()}};
    else if (fitted.Model() != CurveModel::PointToPoint)
        parameters = QJsonObject{{QStringLiteral("k0"), fitted.K0()}, {QStringLiteral("k1"), fitted.K1()}};

    QJsonArray standards;
    // One object per standard level: od carries the level's mean response, and leftOut is whatever
    // LeftOut reports for that level.
    for (const StandardLevelResult& level : curve.standards)
        standards.append(QJsonObject{{QStringLiteral("id"), level.id},
                                     {QStringLiteral("concentration"), level.concentration},
                                     {QStringLiteral("od"), level.meanResponse},
                                     {QStringLiteral("backCalculated"), NumberOrNull(level.backCalculated)},
                                     {QStringLiteral("recoveryPercent"), NumberOrNull(level.recoveryPercent)},
                                     {QStringLiteral("cv"), NumberOrNull(level.cvPercent)},
                                     {QStringLiteral("leftOut"), level.LeftOut()}});
    // lloq and uloq are written as plain numbers, while lod is null when no zero standard gave a
    // reading.
    return QJsonObject{{QStringLiteral("model"), CurveModelKey(curve.model)},
                       {QStringLiteral("weighting"), CurveWeightingKey(curve.weighting)},
                       {QStringLiteral("unit"), curve.unit},
                       {QStringLiteral("parameters"), parameters},
                       {QStringLiteral("r2"), curve.rSquared},
                       {QStringLiteral("standards"), standards},
                       {QStringLiteral("lloq"), curve.lloq},
                       {QStringLiteral("uloq"), curve.uloq},
                       {QStringLiteral("lod"), NumberOrNull(curve.lod)},
                       {QStringLiteral("hookEffect"), curve.hookEffect},
                       // Outside LLOQ-ULOQ a sample shows its bound, never an extrapolated number.
                       {QStringLiteral("rangePolicy"), QStringLiteral("bound")}};
}
