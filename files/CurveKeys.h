#pragma once

#include <QString>

class ExperimentRecord;
class IniFile;
class TextLengthLimit;

// The standard-curve settings under the keys StandardCount, StandardRepeats, StandardConcentrations,
// ConcentrationUnit, CurveModel, CurveWeighting and CurveMinR2, shared by experiment files and templates, and the
// samples' dilutions under SampleDilutions (experiment files only). A key is written only when the record holds a
// text for it, or to clear a value the section already holds, so files of other methods read and write exactly as
// before; older programs ignore the keys.
void WriteCurveKeys(IniFile& ini, const QString& section, const ExperimentRecord& record);

// The settings without a rule of their own (concentrations, unit, model, weighting, R^2); a missing key reads as
// empty.
void ReadCurveKeys(const IniFile& ini, const QString& section, ExperimentRecord& record, TextLengthLimit& limit);

// The standard counts, which run the well limit like the control counts: read them once the sample setup stands.
void ReadStandardCounts(const IniFile& ini, const QString& section, ExperimentRecord& record, TextLengthLimit& limit);

// One factor per sample row in table order, joined by ";"; written when any row has one.
void WriteSampleDilutions(IniFile& ini, const QString& section, const ExperimentRecord& record);
// Fills the dilutions of the rows the table has, as the file gives them (the calculation judges them); fields beyond
// the last row are ignored.
void ReadSampleDilutions(const IniFile& ini, const QString& section, ExperimentRecord& record, TextLengthLimit& limit);
