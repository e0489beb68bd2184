#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What a finished program left behind; status is -1 when it crashed or did not finish in time.
struct ProgramRun
{
    int status = -1;
    QString out;
    QString err;
};

// Runs program with args and waits for it (up to timeoutMs); the environment is this process's unless given. Its
// standard input holds input and then ends.
ProgramRun RunProgram(const QString& program, const QStringList& args, int timeoutMs = 60000,
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                      const QByteArray& input = {});
