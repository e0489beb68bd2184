#pragma once

#include <QString>

class UiServices;

// The messages that tell the user a file could not be written or read; both name the file and give the reason.
void ShowSaveFailure(UiServices& services, const QString& fileName, const QString& reason);
void ShowReadFailure(UiServices& services, const QString& fileName, const QString& reason);
