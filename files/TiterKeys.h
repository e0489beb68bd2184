#pragma once

#include <QString>

class ExperimentRecord;
class IniFile;
class TextLengthLimit;

// The kit's titer settings under the keys TiterSlope, TiterIntercept and TiterGroups, shared by experiment files and
// templates. A kit without titer settings writes none of the keys, so its files stay as older programs wrote them;
// keys already in the section are cleared rather than left behind. Older programs ignore the keys.
void WriteTiterKeys(IniFile& ini, const QString& section, const ExperimentRecord& record);

// Sets the three fields from the section, held to the length limit of loaded texts; a missing key reads as empty
// (no titers).
void ReadTiterKeys(const IniFile& ini, const QString& section, ExperimentRecord& record, TextLengthLimit& limit);
