#include "app/cli/CliCommands.h"
#include "lang/Language.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstring>
#include <memory>

namespace {

const char kUsage[] = R"(Usage: corvane-elisa-cli COMMAND [ARGS]
Corvane Vet ELISA Calculator, command-line tool.

Commands:
  calc FILE.ezz [--lang en|zh] [--json] [--od PLATE_FILE [--block N | --block N-M] [--sheet NAME]]
      Load the file's first experiment, calculate it and print the result rows. With --od, the absorbances come
      from a reader's export file (CSV, TXT or XLSX): --block chooses one of several plates or wavelengths, N-M
      subtracts block M from block N (dual-wavelength correction), --sheet a workbook's sheet.
  eval 'EXPR'
      Evaluate a formula and print its value.
  report FILE.ezz [--lang en|zh] [--pdf OUT.pdf] [--jpeg OUT.jpg] [--csv OUT.csv] [--od PLATE_FILE ...]
      Calculate as calc does (with the same --od, --block and --sheet) and write the report in the requested forms.
  report FILE.ezz... [--lang en|zh] [--pdf-dir DIR] [--jpeg-dir DIR] [--csv-dir DIR]
      Report many files on all cores, one output per experiment named by its export file name (the order ID
      added where names collide). Progress on stderr; a bad file is reported and skipped (exit status 1).
  records import FOLDER [--db DB]
      Record every experiment of every .ezz file in the folder and the folders below it.
  records list [--from yyyy-MM-dd] [--to yyyy-MM-dd] [--query TEXT] [--json] [--db DB]
      List the recorded experiments tested in the date range whose kit, product code, lot, tester, reviewer,
      sample IDs or remarks contain the text.
  records export --csv OUT.csv | --xlsx OUT.xlsx [--from D] [--to D] [--query TEXT] [--db DB]
      Write the sample rows of the experiments that records list shows.
  records check [--db DB]
      Check the whole database for damage (exit status 1 when problems are found).
  records purge [--db DB]
      Remove the experiments deleted in the Experiment Records window for good.
      DB is sqlite:PATH or postgresql://HOST[:PORT]/DATABASE?user=NAME (the password comes from ~/.pgpass or
      PGPASSWORD); without --db, the program's own records database.
  --help
      Show this text.
)";

} // namespace

int main(int argc, char* argv[])
{
    // The report paints text, which needs a QGuiApplication; on a machine without a display it runs on the offscreen
    // platform unless the user chose a platform.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && std::strcmp(argv[1], "report") == 0) {
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
            qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    BuildDictionary();
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString command = args.value(0);
    const QStringList rest = args.mid(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        QTextStream(stdout) << kUsage;
        return 0;
    }
    if (command == QLatin1String("calc"))
        return RunCalcCommand(rest);
    if (command == QLatin1String("eval"))
        return RunEvalCommand(rest);
    if (command == QLatin1String("report"))
        return RunReportCommand(rest);
    if (command == QLatin1String("records"))
        return RunRecordsCommand(rest);
    QTextStream err(stderr);
    if (!command.isEmpty())
        err << "Unknown command: " << command << "\n";
    err << kUsage;
    return 2;
}
