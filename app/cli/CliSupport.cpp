/*
 * Shared support for the command-line commands: options are taken out of the argument list one at
 * a time, and LoadAndCalculate runs the load, the optional plate file and the calculation for one
 * experiment. CliServices routes messages by toStderr: while it is set they are printed and kept
 * as load warnings, otherwise they are only collected in messages. LoadAndCalculate sets toStderr
 * only around the load, then starts messages from those warnings so the plate file's and the
 * calculation's messages follow them.
 */
#include "app/cli/CliSupport.h"

#include "app/cli/CliPlateFile.h"
#include "files/ExperimentFile.h"
#include "lang/Language.h"
#include "plateimport/PlateFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

void CliServices::ShowMessage(const QString& text)
{
    // Outside a load, messages are only collected; the command prints them itself.
    if (!toStderr) {
        messages.append(text);
        return;
    }
    QTextStream(stderr) << text << "\n";
    // A message equal to this translated text is printed but not kept as a load warning.
    if (text != Translate(QStringLiteral("加载成功")))
        loadWarnings.append(text);
}

bool TakeValueOption(QStringList& args, const QString& name, QString& value, QString& error)
{
    // Only the first occurrence is taken; a repeated option stays in args for the caller's
    // leftover check. The value is whatever word follows, even one starting with "--".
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
    // Removes every copy of the flag, so giving it twice is the same as once.
    return args.removeAll(flag) > 0;
}

bool TakeLanguageOption(QStringList& args, QString& error)
{
    // Defaults to en, so a run without --lang still sets English explicitly.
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

bool TakePlateOptions(QStringList& args, CliPlateOption& plate, QString& error)
{
    if (!TakeValueOption(args, QStringLiteral("--od"), plate.file, error) ||
        !TakeValueOption(args, QStringLiteral("--block"), plate.block, error) ||
        !TakeValueOption(args, QStringLiteral("--sheet"), plate.sheet, error))
        return false;
    // --block and --sheet only concern a plate file, so they are refused without --od.
    if (plate.file.isEmpty() && (!plate.block.isEmpty() || !plate.sheet.isEmpty())) {
        error = QStringLiteral("--block and --sheet need --od PLATE_FILE");
        return false;
    }
    return true;
}

int LoadAndCalculate(const QString& fileName, CliRun& run, const CliPlateOption& plate)
{
    QTextStream err(stderr);
    const QFileInfo info(fileName);
    // The file is opened here only to test that it is readable, so a missing or unreadable file is
    // told apart from one holding no experiment.
    if (!info.isFile() || !QFile(fileName).open(QIODevice::ReadOnly)) {
        err << "Cannot read " << fileName << "\n";
        return CliBadUsage;
    }
    // A fresh record bound to run.services, reset to a new experiment before loading into it.
    run.record = std::make_unique<ExperimentRecord>(run.services);
    run.record->ResetToNew();
    run.services.toStderr = true;
    const bool loaded = LoadFromIni(*run.record, fileName, run.services);
    run.services.toStderr = false;
    if (!loaded) {
        err << "No experiment in " << fileName << "\n";
        return CliBadUsage;
    }
    // Warnings of the load (a setup beyond the plate, values cut to length) belong to the result as well.
    run.services.messages = run.services.loadWarnings;
    if (!plate.file.isEmpty()) {
        switch (ApplyPlateFile(plate, *run.record, run.services.messages)) {
        case PlateFileOutcome::Written:
            break;
        case PlateFileOutcome::Stopped:
            // As with a saturated well: a well the layout uses has no usable value, so nothing is calculated.
            run.result.outcome = CalculationResult::Outcome::SaturatedWell;
            return CliStopped;
        case PlateFileOutcome::Refused:
            return CliBadUsage;
        }
    }
    run.result = CalculateResults(*run.record, run.services);
    // Any calculation that did not complete, for any reason, gives CliStopped.
    return run.result.IsCompleted() ? CliCompleted : CliStopped;
}
