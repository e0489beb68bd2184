#pragma once

#include "experiment/CalculationResult.h"
#include "experiment/ExperimentRecord.h"

#include <ostream>

// A result of n rows like a calculation gives: blank and controls first, then samples, with texts that tell every
// row apart, a CV of 12.5 % and the histogram of MakeHistogram.
CalculationResult MakeRows(int n);

// The rows of MakeRows(n) for a kit with titer settings, the sample rows without a titer.
CalculationResult MakeRowsWithTiters(int n);

// The rows' IDs in order.
QStringList RowIds(const CalculationResult& result);

// Seven bars over 0.05 .. 2.5 with counts that differ.
HistogramData MakeHistogram();

// Fills a record's kit and judgment fields with texts every test can look for.
void FillKitFields(ExperimentRecord& record);

// The language for the scope of one test; English is restored afterwards.
class LanguageScope
{
public:
    explicit LanguageScope(bool english);
    ~LanguageScope();
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    bool m_saved;
};

// Readable QString values in test failure messages.
void PrintTo(const QString& text, std::ostream* out);
