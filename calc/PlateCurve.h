#pragma once

#include "experiment/StandardCurve.h"

#include <QString>

#include <optional>

class ExperimentRecord;
struct SampleRow;

// The standard-curve method's settings as the calculation uses them: the record's curve settings checked against
// each other and the standard counts, the defaults filled in.
struct PlateCurveSetup
{
    int levels = 0;
    int wellsPerLevel = 2;
    QVector<double> concentrations; // one per level, increasing, none below 0
    QString unit;
    CurveModel model = CurveModel::FourParameter;
    CurveWeighting weighting = CurveWeighting::None;
    double minimumR2 = 0.98;
};

// The setup, or nothing after the message that names what is wrong (in the current language): too few levels
// for the model, concentrations that are not numbers, not one per level, below 0 or not increasing, an unknown
// model or weighting, an R^2 threshold that is no number from 0 to 1.
std::optional<PlateCurveSetup> ReadPlateCurveSetup(const ExperimentRecord& record, QString& message);

// The message for the first standard level whose wells on the plate do not number the wells per level; empty when
// every level matches.
QString StandardLayoutError(const ExperimentRecord& record, const PlateCurveSetup& settings);

// Fits the plate's curve through every standard well, blank-corrected by `blank`; nothing after the message that
// names the cause: a well whose OD is no number, a weighted fit over an OD of 0 or below, a fit that does not
// converge, a flat curve, or point-to-point means that go up and down.
std::optional<StandardCurve> FitPlateCurve(const ExperimentRecord& record, const PlateCurveSetup& settings,
                                           double blank, QString& message);

// The message when the curve's R^2 is below the settings' threshold; empty when the curve is accepted.
QString CurveAcceptanceError(const StandardCurve& curve, const PlateCurveSetup& settings);

// A sample's dilution factor: 1 for an empty text; nothing after the message when it is no number above 0.
std::optional<double> SampleDilution(const SampleRow& sample, QString& message);

// The message when the sample's diluted concentrations cannot be calculated (the highest standard's concentration
// times the dilution is no finite number); empty when they can.
QString DilutionRangeError(const SampleRow& sample, double dilution, const PlateCurveSetup& settings);
