#include "app/cli/CliSupport.h"

#include "files/ExperimentFile.h"
#include "lang/Language.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

void CliServices::ShowMessage(const QString& text)
{
    if (toStderr)
        QTextStream(stderr) << text << "\n";
    else
        messages.append(text);
}

bool TakeValueOption(QStringList& args, const QString& name, QString& value, QString& error)
{
    const int at = args.indexOf(name);
    if (at < 0)
        return true;
    if (at + 1 >= args.size()) {
        error = name + QStringLiteral(" needs a value");
        return false;
    }
    value = args.at(at + 1);
    args.remove(at, 2);
    return true;
}

bool TakeFlag(QStringList& args, const QString& flag)
{
    return args.removeAll(flag) > 0;
}

bool TakeLanguageOption(QStringList& args, QString& error)
{
    QString lang = QStringLiteral("en");
    if (!TakeValueOption(args, QStringLiteral("--lang"), lang, error))
        return false;
    if (lang != QLatin1String("en") && lang != QLatin1String("zh")) {
        error = QStringLiteral("--lang takes en or zh, not ") + lang;
        return false;
    }
    SetEnglish(lang == QLatin1String("en"));
    return true;
}

int LoadAndCalculate(const QString& fileName, CliRun& run)
{
    QTextStream err(stderr);
    const QFileInfo info(fileName);
    if (!info.isFile() || !QFile(fileName).open(QIODevice::ReadOnly)) {
        err << "Cannot read " << fileName << "\n";
        return CliBadUsage;
    }
    run.record = std::make_unique<ExperimentRecord>(run.services);
    run.record->ResetToNew();
    run.services.toStderr = true;
    const bool loaded = LoadFromIni(*run.record, fileName, run.services);
    run.services.toStderr = false;
    if (!loaded) {
        err << "No experiment in " << fileName << "\n";
        return CliBadUsage;
    }
    run.outcome = CalculateResults(*run.record, run.services);
    return run.outcome.completed() ? CliCompleted : CliStopped;
}
