// corvane-elisa-reader-sim: a stand-in microplate reader on a serial device, for training and for checking a
// set-up without a reader.
#include "base/QuietUiServices.h"
#include "experiment/ExperimentRecord.h"
#include "files/ExperimentFile.h"
#include "lang/Language.h"
#include "reader/ReaderModels.h"
#include "reader/ReaderSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

// Messages of the file loader go to stderr; the simulator never asks questions.
class ConsoleServices final : public QuietUiServices
{
public:
    // Each message becomes one line on standard error.
    void ShowMessage(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

// Reads the plate through the normal experiment loader. ods is cleared only after a successful
// load, and the wells are appended column by column, each column from its first row down, at
// position col * kRows + row. A well with no reading is sent as 0.0.
bool PlateFromFile(const QString& fileName, QVector<double>& ods)
{
    ConsoleServices services;
    ExperimentRecord record(services);
    if (!LoadFromIni(record, fileName, services))
        return false;
    ods.clear();
    for (int col = 0; col < ExperimentRecord::kCols; ++col) {
        for (int row = 0; row < ExperimentRecord::kRows; ++row)
            ods.append(record.Reading(row, col).ValueOr(0.0));
    }
    return true;
}

// Every setup and usage error exits with code 2; losing the device later exits with 1.
int Fail(const QString& text)
{
    std::fprintf(stderr, "corvane-elisa-reader-sim: %s\n", qPrintable(text));
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The dictionary is built and English chosen so that messages from the file loader come out in
    // English.
    BuildDictionary();
    SetEnglish(true);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Acts as a microplate reader on a serial device."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("DEVICE"), QStringLiteral("serial device, e.g. /dev/pts/3"));
    // Given as text with a default of "0", so a missing option still parses as model 0.
    const QCommandLineOption modelOption(
        QStringLiteral("model"), QStringLiteral("reader model index 0..%1 (default 0)").arg(ReaderModels().size() - 1),
        QStringLiteral("INDEX"), QStringLiteral("0"));
    const QCommandLineOption plateOption(QStringLiteral("plate"),
                                         QStringLiteral("experiment file whose absorbances are sent"),
                                         QStringLiteral("FILE.ezz"));
    const QCommandLineOption faultOption(QStringLiteral("fault"), QStringLiteral("garbage, split, merge or silent"),
                                         QStringLiteral("FAULT"));
    parser.addOptions({modelOption, plateOption, faultOption});
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    // Zero devices or more than one are refused before anything else is checked.
    if (positional.size() != 1)
        return Fail(QStringLiteral("exactly one DEVICE is needed (see --help)"));
    bool ok = false;
    const int model = parser.value(modelOption).toInt(&ok);
    // A value that is not a number sets ok to false and is refused, just as an index outside the
    // model list is.
    if (!ok || model < 0 || model >= ReaderModels().size())
        return Fail(QStringLiteral("--model must be 0..%1").arg(ReaderModels().size() - 1));

    ReaderSimulator::Fault fault = ReaderSimulator::Fault::None;
    if (parser.isSet(faultOption)) {
        // The lookup is exact, so "Garbage" or " split" counts as an unknown fault.
        static const QHash<QString, ReaderSimulator::Fault> faults = {
            {QStringLiteral("garbage"), ReaderSimulator::Fault::Garbage},
            {QStringLiteral("split"), ReaderSimulator::Fault::Split},
            {QStringLiteral("merge"), ReaderSimulator::Fault::Merge},
            {QStringLiteral("silent"), ReaderSimulator::Fault::Silent},
        };
        const auto found = faults.find(parser.value(faultOption));
        if (found == faults.end())
            return Fail(QStringLiteral("unknown --fault \"%1\"").arg(parser.value(faultOption)));
        fault = *found;
    }

    // The demo plate is the default; a --plate file replaces it only when it loads.
    QVector<double> ods = ReaderSimulator::DemoPlate();
    if (parser.isSet(plateOption) && !PlateFromFile(parser.value(plateOption), ods))
        return Fail(QStringLiteral("cannot read the plate from %1").arg(parser.value(plateOption)));

    ReaderSimulator simulator(model, ods, fault);
    QString error;
    if (!simulator.Open(positional.first(), &error))
        return Fail(QStringLiteral("cannot open %1: %2").arg(positional.first(), error));
    // Fail's return code is not used here; the event loop is left with exit code 1 instead.
    QObject::connect(&simulator, &ReaderSimulator::lost, &app, [](const QString& reason) {
        Fail(QStringLiteral("device lost: %1").arg(reason));
        QCoreApplication::exit(1);
    });
    // Flushed at once, so a program that waits for the ready line sees it before the event loop
    // starts.
    std::fprintf(stdout, "ready: %s as %s\n", qPrintable(positional.first()),
                 qPrintable(ReaderModels().at(model).name));
    std::fflush(stdout);
    return app.exec();
}
