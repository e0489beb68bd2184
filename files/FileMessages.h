#pragma once

#include <QString>

#include <optional>

class IniFile;
class UiServices;

// The messages that tell the user a file could not be written or read; both name the file and give the reason.
void ShowSaveFailure(UiServices& services, const QString& fileName, const QString& reason);
void ShowReadFailure(UiServices& services, const QString& fileName, const QString& reason);

// Reads the first section of an experiment or template file into ini. Returns its name, or nothing after showing why
// there is none (the read failure, or "没有记录").
std::optional<QString> ReadFirstSection(IniFile& ini, const QString& fileName, UiServices& services);

// Reads the file a save is about to write into, so that the other sections it holds are kept. A target that exists
// but is no regular file (a device, a pipe) holds nothing to keep and is not read. Returns false after showing the
// save failure (writing over a file that cannot be read would lose the experiments it holds).
bool ReadForSaving(IniFile& ini, const QString& fileName, UiServices& services);
