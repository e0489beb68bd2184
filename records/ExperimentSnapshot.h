#pragma once

#include "records/StoredExperiment.h"

#include <QString>

#include <optional>

class ExperimentRecord;
class IniFile;
struct CalculationResult;

// The experiment's section as an experiment file holds it, its "[OrderID]" line first. Gives the record its order
// ID now when it has none, as saving would.
QString ExperimentSectionText(ExperimentRecord& record);

// What is recorded of one section of an experiment file: its facts, its text as it stands and the outcome of
// calculating it again (quietly, in the current language). Nothing, with the reason in reason, when the section
// does not hold an experiment (no plate layout, or a test date that does not read as one).
std::optional<StoredExperiment> SnapshotOfSection(const IniFile& ini, const QString& section, QString* reason);

// The same for an experiment held in a record, calculated afresh.
std::optional<StoredExperiment> SnapshotOfRecord(ExperimentRecord& record, QString* reason);

// The same for the open experiment with what was just made of it: the section text written for it (its file's, or
// ExperimentSectionText's) and its calculation. Nothing, with the reason, when its test date cannot be recorded.
std::optional<StoredExperiment> SnapshotOfRecord(const ExperimentRecord& record, const QString& sectionText,
                                                 const StoredCalculation& calculation, QString* reason);

// A calculation as the records keep it: how it ended, the control averages, the CV and the rows of the results it
// left. Nothing was calculated when it stopped before renewing the results.
StoredCalculation StoredCalculationOf(const CalculationResult& result);

// Fills the record from a recorded experiment's section text, as opening its file would (without a message).
// False when the text holds no section.
bool LoadStoredExperiment(ExperimentRecord& record, const StoredExperiment& experiment);
