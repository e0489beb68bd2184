#include "lang/uLanguages.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

int Usage(QTextStream& out, int status)
{
    out << "Usage: corvane-elisa-cli COMMAND [ARGS]\n"
           "Corvane Vet ELISA Calculator, command-line tool.\n"
           "\n"
           "  --help    show this text\n";
    return status;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    InitLangDict();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return Usage(err, 2);
    if (args.first() == QLatin1String("--help"))
        return Usage(out, 0);
    err << "Unknown command: " << args.first() << "\n";
    return Usage(err, 2);
}
