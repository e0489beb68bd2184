#include "files/ExperimentFile.h"

bool SaveToFile(ExperimentRecord&, const QString&, UiServices&, const ReaderSettings*)
{
    return false;
}

bool LoadFromIni(ExperimentRecord&, const QString&, UiServices&, ReaderSettings*)
{
    return false;
}
