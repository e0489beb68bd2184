#include "app/cli/CliCommands.h"

#include <QTextStream>

int RunCalcCommand(const QStringList&)
{
    QTextStream(stderr) << "calc: not available in this build\n";
    return 2;
}

int RunEvalCommand(const QStringList&)
{
    QTextStream(stderr) << "eval: not available in this build\n";
    return 2;
}
