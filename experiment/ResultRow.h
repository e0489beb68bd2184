#pragma once

#include "experiment/StandardCurve.h"

#include <QString>

#include <optional>

// How a sample was judged. Control rows have no judgment.
enum class Judgment {
    None,       // a control row (blank, positive or negative control), or a sample of the standard-curve method
                // that is not judged (no criteria, or no concentration)
    Negative,   // shown as "-"
    Positive,   // shown as "+"
    Suspicious, // neither criterion held
    Error,      // the sample has no calculated value: its formula or a criterion failed
};

// One row of a calculation's results: the blank or a control ("B", "P", "N"), or a sample. Numbers stay numbers here;
// the *Text methods give them as the screen, the report, the files and the records show them.
struct ResultRow
{
    QString id;                      // "B", "P", "N", or the sample's ID
    QString wells;                   // the row's wells in plate order, joined by ",": "A1,B1"
    std::optional<double> averageOd; // blank-corrected average (the blank row: the plain average)
    std::optional<double> value;     // the calculated value; none for control rows and rows in error
    QString valueSuffix;             // "%" when the threshold formula is a percentage
    Judgment judgment = Judgment::None;
    QString judgmentText;        // as shown: "+", "-", or the word for suspicious or error in the language of
                                 // the calculation; empty for control rows
    QString remark;              // the sample's remark
    std::optional<double> titer; // kits with titer settings: a judged sample with a positive value
    // The standard-curve method's samples: the concentration read off the curve times the dilution (none when the
    // response lies beyond the curve), where it lies against the standards, and the dilution factor. Rows of the
    // other methods have no dilution.
    std::optional<double> concentration;
    ConcentrationFlag concentrationFlag = ConcentrationFlag::None;
    std::optional<double> dilution;
    // Outside the range: the bound the concentration lies beyond (limit times dilution) and the curve's extrapolated
    // concentration, kept for scripts only; why the row was or was not judged by its criteria.
    std::optional<double> concentrationBound;
    std::optional<double> extrapolatedConcentration;
    QString judgmentNote;
    // The standard-curve method's samples: the %CV of the row's blank-corrected wells (two wells on), and whether its
    // concentration in the well lies below the curve's limit of detection.
    std::optional<double> replicateCvPercent;
    bool belowLod = false;

    // Whether the row is the blank or a control rather than a sample.
    bool IsControl() const;

    // The average with four decimals ("0.4800"); empty when there is none.
    QString AverageOdText() const;
    // The value with two decimals and its suffix ("0.35", "58.33%"), the word for error for a row in error, empty
    // for a control row.
    QString ValueText() const;
    // The concentration with four significant digits ("12.35"); outside the range the bound and the flag ("<1.250
    // <LLOQ", ">400.0 >ULOQ", "<0.5000 <LLOQ <LOD" below the limit of detection), or the flag alone when there is no
    // bound; empty for rows without either.
    QString ConcentrationText() const;
    // The dilution factor as a plain number ("1", "2.5"); empty for rows without one.
    QString DilutionText() const;
    // The titer as the report, the CSV and the table show it: the whole number, "-" for a sample without one, empty
    // for a control row or when the kit has no titer settings.
    QString TiterText(bool kitHasTiters) const;

    // A row from the texts it was written with (the records database): numbers and the judgment read back. A value
    // that is neither empty nor a number marks the row in error.
    static ResultRow FromTexts(const QString& id, const QString& wells, const QString& averageOd, const QString& value,
                               const QString& judgment, const QString& remark);

    // Compares what the records keep: not the bound, the extrapolated concentration, the note, the replicate CV or
    // the LOD flag, which follow from the wells, the curve and the dilution.
    bool operator==(const ResultRow& other) const;
    bool operator!=(const ResultRow& other) const { return !(*this == other); }
};
