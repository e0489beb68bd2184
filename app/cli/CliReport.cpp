#include "app/cli/CliCommands.h"

#include <QTextStream>

int RunReportCommand(const QStringList&)
{
    QTextStream(stderr) << "report: not available in this build\n";
    return 2;
}
