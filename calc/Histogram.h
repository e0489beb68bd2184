#pragma once

#include "experiment/HistogramData.h"

#include <QVector>

class ExperimentRecord;

double MinOfValues(const QVector<double>& values);
double MaxOfValues(const QVector<double>& values);

// The raw ODs of every assigned well (layout code other than "-"), in plate order, sorted into seven classes. A well
// without a number counts as 0.
HistogramData FillHistogram(const ExperimentRecord& record);
