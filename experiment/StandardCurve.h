#pragma once

#include "experiment/FittedCurve.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Where a sample's concentration lies against the standards: below the lowest non-zero standard, above the highest,
// or within.
enum class ConcentrationFlag { None, BelowLloq, AboveUloq };

// The coefficient of variation in percent of two values or more (sample standard deviation over the mean's
// magnitude); none for fewer values or a zero mean.
std::optional<double> CvPercent(const QVector<double>& values);

// "<LLOQ", ">ULOQ", or empty; the same in both languages and in every file.
QString ConcentrationFlagText(ConcentrationFlag flag);
// The flag of one of those texts; None for any other.
ConcentrationFlag ConcentrationFlagFromText(const QString& text);

// A concentration or a curve parameter as the report and the CSV show it: four significant digits in plain decimal
// notation ("12.35", "0.5000", "0.001235"), whole numbers from 1000 on ("1235", "12346").
QString SignificantText(double value);

// One level of the standard series after the fit.
struct StandardLevelResult
{
    QString id;
    double concentration = 0;
    double meanResponse = 0;
    QStringList wellNames;
    QVector<double> responses;
    int wellsLeftOut = 0;                  // wells the model could not take (a zero level on a log axis, ...)
    std::optional<double> backCalculated;  // the curve's concentration at the mean response
    std::optional<double> recoveryPercent; // back-calculated / nominal * 100; none for a zero standard
    std::optional<double> cvPercent;       // the wells' coefficient of variation (sample SD / mean); two wells on

    bool LeftOut() const { return wellsLeftOut > 0 && wellsLeftOut == responses.size(); }
};

// A sample's concentration: the curve's concentration at its mean response times its dilution when it lies within
// the range. Outside the range there is no value, only the bound it lies beyond (the limit times the dilution) and,
// where the curve reaches that far, the extrapolated concentration, which is no result a lab may report.
struct SampleConcentration
{
    std::optional<double> value;
    ConcentrationFlag flag = ConcentrationFlag::None;
    std::optional<double> bound;
    std::optional<double> extrapolated;
};

// The standard curve of one plate: the fitted curve, its standards and its range.
struct StandardCurve
{
    CurveModel model = CurveModel::FourParameter;
    CurveWeighting weighting = CurveWeighting::None;
    QString unit;
    FittedCurve curve = FittedCurve::Line(CurveModel::Linear, 0, 1);
    double rSquared = 0;
    QVector<StandardLevelResult> standards;
    double lloq = 0; // lowest non-zero standard concentration
    double uloq = 0; // highest standard concentration
    // Limit of detection: the concentration at the zero standard's mean response plus (a falling curve: minus) three
    // standard deviations of its wells; none without a zero level of two wells or where the curve does not reach.
    std::optional<double> lod;
    // A hook effect: the highest standard's mean lies below (a falling curve: above) the level's before it.
    bool hookEffect = false;

    // The range is judged on the concentration in the well, before the dilution is applied.
    SampleConcentration Read(double response, double dilution) const;
};
