#include "files/TemplateFile.h"

bool SaveTemplate(const ExperimentRecord&, const QString&, UiServices&)
{
    return false;
}

bool ImportTemplate(ExperimentRecord&, const QString&, UiServices&)
{
    return false;
}
