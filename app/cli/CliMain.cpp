#include "app/cli/CliCommands.h"
#include "lang/uLanguages.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

const char kUsage[] = R"(Usage: corvane-elisa-cli COMMAND [ARGS]
Corvane Vet ELISA Calculator, command-line tool.

Commands:
  calc FILE.ezz [--lang en|zh] [--json]
      Load the file's first experiment, calculate it and print the result rows.
  eval 'EXPR'
      Evaluate a formula and print its value.
  report FILE.ezz [--lang en|zh] [--pdf OUT.pdf] [--jpeg OUT.jpg] [--csv OUT.csv]
      Calculate as calc does and write the report in the requested forms.
  --help
      Show this text.
)";

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    InitLangDict();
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
    QTextStream err(stderr);
    if (!command.isEmpty())
        err << "Unknown command: " << command << "\n";
    err << kUsage;
    return 2;
}
