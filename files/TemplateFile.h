#pragma once

#include "experiment/ExperimentRecord.h"

#include <QString>

class UiServices;

// Writes the kit and judgment settings into the section "Template"; shows "模板保存成功" on success. Returns false
// after showing a message that names the file when writing failed.
bool SaveTemplate(const ExperimentRecord& record, const QString& fileName, UiServices& services);

// Takes the kit and judgment settings from the file's first section; shows "导入成功" or "没有记录". Returns true
// when a section was imported.
bool ImportTemplate(ExperimentRecord& record, const QString& fileName, UiServices& services);
