#pragma once

#include "experiment/ExperimentRecord.h"

#include <QString>

class IniFile;
class UiServices;

// Fills the record from one section of a document as LoadFromIni does, without its success message; the record is
// marked saved. The warning about cut texts goes to the services when given.
void LoadExperimentSection(ExperimentRecord& record, const IniFile& ini, const QString& section,
                           UiServices* services = nullptr);

// Writes the record into the section named by its OrderID (given now if empty). Returns false after showing a
// message that names the file when writing failed; the caller then shows no success message. sectionText, when
// given, receives the section as the file now holds it, "[OrderID]" line first.
bool SaveToFile(ExperimentRecord& record, const QString& fileName, UiServices& services,
                QString* sectionText = nullptr);

// Writes the record's keys, in the file's order, into the named section of an INI document held in memory; the
// record is not touched (no OrderID is given), so a copy can be kept without changing the experiment.
void WriteExperimentSection(IniFile& ini, const QString& section, const ExperimentRecord& record);

// Fills the record from the file's first section; shows "没有记录" / "加载成功" (through Translate) and marks the
// record saved. Returns true when a section was loaded.
bool LoadFromIni(ExperimentRecord& record, const QString& fileName, UiServices& services);
