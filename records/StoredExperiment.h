#pragma once

#include "experiment/ResultRow.h"
#include "records/AuditEntry.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// How the last calculation of a recorded experiment ended.
enum class Validity {
    NotCalculated = 0, // stopped before the results (plate layout, saturated well), or nothing was calculated
    Valid = 1,         // both validity conditions held; sample rows exist
    Invalid = 2,       // a validity condition failed; only the control rows exist
};

// The indexed facts of one experiment, taken from its experiment-file section.
struct ExperimentFacts
{
    QString orderId;
    QDateTime testDate;
    QString productCode;
    QString kitName;
    QString kitBrand;
    QString kitLot;
    QString testMethod;
    QString tester;
    QString reviewer;
    int methodIndex = -1;
    // The counts as the user typed them; empty when not entered.
    QString sampleCount;
    QString sampleRepeats;
    QString positiveRepeats;
    QString negativeRepeats;
    QString blankRepeats;
    // The sample table's IDs and remarks, which searches also match.
    QStringList sampleIds;
    QStringList remarks;
};

// The outcome of the experiment's last calculation. Control averages are blank-corrected and include the
// additional rule's adjustment, as the result rows show them; absent when the control has no wells.
struct StoredCalculation
{
    Validity validity = Validity::NotCalculated;
    std::optional<double> blank;
    std::optional<double> positive;
    std::optional<double> negative;
    std::optional<double> cv;
    // Control rows first, then the samples, as calculated; read back from the records, their numbers are those the
    // rows showed (four decimals for averages, two for values; concentrations and dilutions as calculated) and they
    // carry no titers.
    QVector<ResultRow> rows;
};

// Everything kept of one revision of an experiment.
struct StoredExperiment
{
    ExperimentFacts facts;
    StoredCalculation calculation;
    QString sectionText;  // the experiment file's section, "[OrderID]" line included, so nothing is ever lost
    int revision = 0;     // 1 for the first recording of an order ID
    QDateTime recordedAt; // UTC
};

// One line of the records list: the latest revision of one experiment.
struct ExperimentSummary
{
    qint64 id = 0; // the revision's row; stable while the revision exists
    ExperimentFacts facts;
    Validity validity = Validity::NotCalculated;
    int revision = 0;
    int resultSampleCount = 0; // sample rows of the last calculation
    QDateTime recordedAt;
    QString storedTestDate; // the test date as the database holds it: where the next page of a list goes on
};

// Where a list stopped: the next page starts after this experiment in the order of the list.
struct ListPosition
{
    QString storedTestDate;
    QString orderId;
};

// What the records list shows: experiments tested between two days (both included, either open) whose kit
// name, product code, lot, tester, reviewer, sample IDs or remarks contain the text (without regard to case). With
// orRecorded, an experiment whose latest revision was recorded between the two days (local days) is listed as well,
// whatever its test date.
struct RecordQuery
{
    QDate from;
    QDate to;
    bool orRecorded = false;
    QString text;
    QStringList orderIds;                 // when not empty, only these experiments
    std::optional<ExperimentState> state; // only experiments in this state
    // A page of the list: the experiments after this position (newest test date first), at most limit of them.
    std::optional<ListPosition> after;
    int limit = 0; // 0: no limit
};

// What a whole list holds, however many of its rows are read.
struct RecordTotals
{
    int experiments = 0;
    int samples = 0; // the sample counts as entered; one that is no number counts none
    QDate firstTestDay;
    QDate lastTestDay;
};

// One calculated experiment of a kit for control trend charts.
struct ControlTrendPoint
{
    QString orderId;
    QDateTime testDate;
    QString productCode;
    QString kitName;
    QString kitLot;
    Validity validity = Validity::NotCalculated; // Valid or Invalid, never NotCalculated
    std::optional<double> positive;              // blank-corrected positive-control average
    std::optional<double> negative;              // blank-corrected negative-control average
    std::optional<double> blank;
};

// Which experiments a trend reads. An empty text matches any value; dates as in RecordQuery.
struct ControlTrendQuery
{
    QString productCode;
    QString kitName;
    QString kitLot;
    QDate from;
    QDate to;
};

// A kit and lot that occurs among the recorded experiments.
struct RecordedKit
{
    QString productCode;
    QString kitName;
    QString kitLot;
    int experimentCount = 0;
};
