/*
 * Starts a program with the given environment, feeds it input, waits, and returns its exit status
 * with stdout and stderr as UTF-8 text.
 */
#include "support/ProgramRun.h"

#include <QProcess>

ProgramRun RunProgram(const QString& program, const QStringList& args, int timeoutMs,
                      const QProcessEnvironment& environment, const QByteArray& input)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    // Input is written only once the program has started; closing the channel gives it end of
    // file.
    if (process.waitForStarted(timeoutMs)) {
        process.write(input);
        process.closeWriteChannel();
    }
    process.waitForFinished(timeoutMs);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}
