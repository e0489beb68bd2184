#pragma once

#include "experiment/CurveModel.h"
#include "experiment/EnteredValue.h"

#include <QString>
#include <QVector>

#include <optional>

// The standard-curve method's settings: the levels' concentrations in level order and their unit, the curve model,
// its weighting and the least R^2 that accepts the curve. Empty settings read as the defaults: 4PL, no weighting,
// 0.98. Texts are read once, when they are set; the Text functions give them back as they were set.
class CurveSettings final
{
public:
    static constexpr double kDefaultMinimumR2 = 0.98;

    // One entry per ";"-separated part of the text ("." decimals); none for an empty text.
    const QVector<EnteredValue<double>>& Concentrations() const { return m_concentrations; }
    QString ConcentrationsText() const;
    void SetConcentrations(const QString& text);
    // One entry per level; entries that join to an empty text are no level at all, as the empty text.
    void SetConcentrations(const QVector<EnteredValue<double>>& concentrations);
    // A concentration as typed: any number, "." decimals; the calculation refuses one below 0.
    static EnteredValue<double> ReadConcentration(const QString& text);

    const QString& Unit() const { return m_unit; }
    void SetUnit(const QString& unit) { m_unit = unit; }

    // Keys as CurveModelFromKey and CurveWeightingFromKey read them.
    const EnteredValue<CurveModel>& Model() const { return m_model; }
    void SetModel(const QString& text);
    const EnteredValue<CurveWeighting>& Weighting() const { return m_weighting; }
    void SetWeighting(const QString& text);

    // A number from 0 to 1; any other number reads as nothing.
    const EnteredValue<double>& MinimumR2() const { return m_minimumR2; }
    void SetMinimumR2(const QString& text);

    // The values an empty setting stands for.
    CurveModel ModelOrDefault() const { return m_model.value.value_or(CurveModel::FourParameter); }
    CurveWeighting WeightingOrDefault() const { return m_weighting.value.value_or(CurveWeighting::None); }
    double MinimumR2OrDefault() const { return m_minimumR2.value.value_or(kDefaultMinimumR2); }

    bool operator==(const CurveSettings& other) const;
    bool operator!=(const CurveSettings& other) const { return !(*this == other); }

private:
    QVector<EnteredValue<double>> m_concentrations;
    QString m_unit;
    EnteredValue<CurveModel> m_model;
    EnteredValue<CurveWeighting> m_weighting;
    EnteredValue<double> m_minimumR2;
};
