/*
 * Entry point of the command-line tool. It creates the Qt application, calls BuildDictionary, and
 * then dispatches on the first argument to the command functions, each of which receives the
 * arguments after the command name. --help and --version print to stdout and exit with 0. A
 * missing or unknown command prints the usage on stderr and exits with 2.
 */
#include "app/cli/CliCommands.h"
#include "lang/Language.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstring>
#include <memory>

namespace {

// The usage text is printed to stdout for --help and to stderr after an unknown or missing
// command. As a raw string literal, its quotes and line breaks are kept exactly as written.
const char kUsage[] = R"(Usage: corvane-elisa-cli COMMAND [ARGS]
Corvane Vet ELISA Calculator, command-line tool.

Commands:
  calc FILE.ezz [--lang en|zh] [--json] [--od PLATE_FILE [--block N | --block N-M | --block NAME] [--sheet NAME]]
      Load the file's first experiment, calculate it and print the result rows. With --od, the absorbances come
      from a reader's export file (CSV, TXT or XLSX): --block chooses one of several plates or wavelengths by its
      number or by words of its name ("Plate02 450"), N-M subtracts block M from block N (dual-wavelength
      correction), --sheet a workbook's sheet. Only absorbances are taken.
  plate PLATE_FILE [--lang en|zh] [--json] [--sheet NAME]
      List every block of a reader's export file: its number and name (plate, read, wavelength, what it holds),
      size, where it begins and its first values.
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
  records history ORDERID [--json] [--db DB]
      Every entry of the experiment's audit trail: who, when, what (created, calculated, saved, signed, amended,
      deleted, restored), why, and the fields each saved revision changed.
  records sign ORDERID --meaning reviewed|released [--json] [--db DB]
      Sign the experiment's current revision as this account (SQLite) or as the database role, whose password is
      asked for again (PostgreSQL; from standard input when it is not a terminal).
  records verify [--json] [--head FINGERPRINT] [--db DB]
      Recompute every hash of the audit trail and which revision is current or deleted; exit status 1 names each
      experiment and revision that does not match. --head: whether the store still holds the entry a report printed.
  records setup-roles --db postgresql://... [--technician ROLE]... [--reviewer ROLE]... [--admin ROLE]... [--json]
      Create the lab's roles elisa_technician, elisa_reviewer and elisa_admin with their grants (again and again
      safely) and make the given login roles members. Run as the owner of the records tables.
  records allow-self-release [yes|no] [--db DB]
      Show or set whether the person who ran a calculation may release it (no unless set).
  records purge [--db DB]
      Refused: experiment records are kept for good, deleted ones out of the lists.
      DB is sqlite:PATH or postgresql://HOST[:PORT]/DATABASE?user=NAME (the password comes from ~/.pgpass or
      PGPASSWORD); without --db, the program's own records database.
  --help
      Show this text.
  --version
      Show the version.
)";

} // namespace

int main(int argc, char* argv[])
{
    // The report paints text, which needs a QGuiApplication; on a machine without a display it runs on the offscreen
    // platform unless the user chose a platform.
    std::unique_ptr<QCoreApplication> app;
    // The command is read from argv before any application exists, because the kind of application
    // must be chosen at construction. Only report gets a QGuiApplication; every other command runs
    // on a QCoreApplication.
    if (argc > 1 && std::strcmp(argv[1], "report") == 0) {
        // The platform variable is set only when neither display variable nor a chosen platform is
        // present. It has to be in the environment before the application below is constructed.
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
            qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    BuildDictionary();
    // mid(1) drops the program name. value(0) gives an empty command when no argument was given,
    // which ends at the usage on stderr with status 2.
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString command = args.value(0);
    const QStringList rest = args.mid(1);
    // -h and -v are accepted as short forms of --help and --version.
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        QTextStream(stdout) << kUsage;
        return 0;
    }
    if (command == QLatin1String("--version") || command == QLatin1String("-v")) {
        QTextStream(stdout) << "corvane-elisa-cli " << CORVANE_VERSION << "\n";
        return 0;
    }
    if (command == QLatin1String("calc"))
        return RunCalcCommand(rest);
    if (command == QLatin1String("eval"))
        return RunEvalCommand(rest);
    if (command == QLatin1String("report"))
        return RunReportCommand(rest);
    if (command == QLatin1String("plate"))
        return RunPlateCommand(rest);
    if (command == QLatin1String("records"))
        return RunRecordsCommand(rest);
    QTextStream err(stderr);
    // An empty command prints only the usage, without the unknown-command line.
    if (!command.isEmpty())
        err << "Unknown command: " << command << "\n";
    err << kUsage;
    return 2;
}
