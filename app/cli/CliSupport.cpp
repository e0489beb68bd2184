#include "app/cli/CliSupport.h"

#include "files/ExperimentFile.h"
#include "lang/Language.h"
#include "plateimport/PlateFile.h"
#include "plateimport/PlateImportMessages.h"
#include "plateimport/PlateWriting.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

void CliServices::ShowMessage(const QString& text)
{
    if (!toStderr) {
        messages.append(text);
        return;
    }
    QTextStream(stderr) << text << "\n";
    if (text != Translate(QStringLiteral("加载成功")))
        loadWarnings.append(text);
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

bool TakePlateOptions(QStringList& args, CliPlateOption& plate, QString& error)
{
    if (!TakeValueOption(args, QStringLiteral("--od"), plate.file, error) ||
        !TakeValueOption(args, QStringLiteral("--block"), plate.block, error) ||
        !TakeValueOption(args, QStringLiteral("--sheet"), plate.sheet, error))
        return false;
    if (plate.file.isEmpty() && (!plate.block.isEmpty() || !plate.sheet.isEmpty())) {
        error = QStringLiteral("--block and --sheet need --od PLATE_FILE");
        return false;
    }
    if (!plate.block.isEmpty() && !ParseBlockChoice(plate.block)) {
        error = QStringLiteral("--block takes N or N-M, not ") + plate.block;
        return false;
    }
    return true;
}

namespace {

QString BlockList(const QVector<PlateReading>& plates)
{
    QStringList labels;
    for (int i = 0; i < plates.size(); ++i)
        labels << BlockLabel(plates[i], i);
    return labels.join(QStringLiteral("; "));
}

// Writes the plate file's chosen block into the record; false after saying on stderr why it could not.
bool ApplyPlateFile(const CliPlateOption& plate, ExperimentRecord& record)
{
    QTextStream err(stderr);
    const PlateFileContents contents = ReadPlateFile(plate.file, plate.sheet);
    if (!contents.ok()) {
        err << PlateProblemMessage(contents, plate.file) << "\n";
        return false;
    }
    BlockChoice choice;
    if (!plate.block.isEmpty()) {
        choice = *ParseBlockChoice(plate.block);
    } else if (contents.plates.size() > 1) {
        err << plate.file << " holds " << contents.plates.size() << " blocks (" << BlockList(contents.plates)
            << "); choose one with --block N, or a difference with --block N-M\n";
        return false;
    }
    const std::optional<PlateReading> chosen = ChooseBlock(contents.plates, choice);
    if (!chosen) {
        err << "--block " << plate.block << " does not fit " << plate.file << ", which holds " << contents.plates.size()
            << " blocks (" << BlockList(contents.plates) << ")\n";
        return false;
    }
    const QString message = PlateWriteMessage(WritePlateReading(record, *chosen));
    if (!message.isEmpty())
        err << message << "\n";
    return true;
}

} // namespace

int LoadAndCalculate(const QString& fileName, CliRun& run, const CliPlateOption& plate)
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
    // Warnings of the load (a setup beyond the plate, values cut to length) belong to the result as well.
    run.services.messages = run.services.loadWarnings;
    if (!plate.file.isEmpty() && !ApplyPlateFile(plate, *run.record))
        return CliBadUsage;
    run.result = CalculateResults(*run.record, run.services);
    return run.result.IsCompleted() ? CliCompleted : CliStopped;
}
