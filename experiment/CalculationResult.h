#pragma once

#include "experiment/HistogramData.h"
#include "experiment/ResultRow.h"
#include "experiment/StandardCurve.h"
#include "qc/TiterStatistics.h"

#include <QStringList>
#include <QVector>

#include <optional>

// What one calculation of a plate gave: its result rows (control rows first, then the samples), the coefficient of
// variation of the sample averages, the OD histogram, the titers, how it ended and the messages it showed. Never
// saved as such; the records keep its rows.
struct CalculationResult
{
    // How the calculation ended.
    enum class Outcome {
        Completed,      // reached the report step: rows, histogram and CV are new
        FormulaFailed,  // reached the report step, but the threshold formula or a criterion failed for at least one
                        // sample: those rows show the word for error as value and judgment
        LayoutError,    // a layout count did not match; no rows (focus the plate grid)
        SaturatedWell,  // an assigned well holds the saturation mark; no rows (focus the ODs)
        UnreadableWell, // an assigned well holds no number (empty, letters, not finite); no rows (focus the ODs)
        InvalidResult,  // the additional rule or a validity condition failed; the control rows only
        OutOfRange,     // an average is too large to calculate; no rows
        CurveFailed,    // the standard curve could not be had (its settings, a dilution, the fit); no rows
    };

    Outcome outcome = Outcome::Completed;
    QVector<ResultRow> rows;
    // The CV as a fraction (0.125 is 12.5 %); none with fewer than two sample rows, a mean of 0, or before the report
    // step.
    std::optional<double> cv;
    HistogramData histogram; // filled when the report step was reached
    // The rows carry titers: the kit has titer settings and the calculation gave rows. Sample rows may then have a
    // titer, and the plate its flock statistics (after the report step).
    bool withTiters = false;
    std::optional<TiterSummary> titerSummary;
    // The standard-curve method: the plate's curve, once fitted (also when its R^2 fell short and the plate is
    // invalid).
    std::optional<StandardCurve> curve;
    // Every message the calculation showed, in order, each distinct text once.
    QStringList messages;

    // Every row was judged.
    bool IsCompleted() const { return outcome == Outcome::Completed; }
    // Rows, histogram and CV are new and can be reported (possibly with rows in error).
    bool ReachedReport() const { return IsCompleted() || outcome == Outcome::FormulaFailed; }
    // The rows replace those of an earlier calculation (the control rows of an invalid plate included).
    bool ReplacedResults() const;

    int RowCount() const { return static_cast<int>(rows.size()); }
    // A row's titer as shown ("1597", "-", or empty); empty for a row that does not exist.
    QString TiterText(int row) const;
};

// What is shown after a calculation, given what was shown before: a calculation that stopped before its rows leaves
// the earlier result as it was; one that found the plate invalid shows its control rows, but the CV and histogram
// stay those of the report last shown.
CalculationResult ResultShownAfter(const CalculationResult& shown, const CalculationResult& latest);
