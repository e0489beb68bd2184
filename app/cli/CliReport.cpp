#include "app/cli/CliCommands.h"
#include "app/cli/CliSupport.h"
#include "report/ReportCsv.h"
#include "report/ReportExport.h"
#include "report/ResultReport.h"

#ifdef CORVANE_CLI_CHART
#include "report/HistogramChart.h"
#endif

#include <QTextStream>

#include <memory>

namespace {

int BadUsage(const QString& error)
{
    QTextStream(stderr) << error << "\nSee corvane-elisa-cli --help\n";
    return CliBadUsage;
}

std::shared_ptr<const HistogramPainter> ChartPainter()
{
#ifdef CORVANE_CLI_CHART
    return std::make_shared<ChartHistogramPainter>();
#else
    QTextStream(stderr) << "report: built without charts; the histogram area stays empty\n";
    return nullptr;
#endif
}

} // namespace

int RunReportCommand(const QStringList& arguments)
{
    QStringList args = arguments;
    QString error;
    QString pdf;
    QString jpeg;
    QString csv;
    CliPlateOption plate;
    if (!TakeLanguageOption(args, error) || !TakeValueOption(args, QStringLiteral("--pdf"), pdf, error) ||
        !TakeValueOption(args, QStringLiteral("--jpeg"), jpeg, error) ||
        !TakeValueOption(args, QStringLiteral("--csv"), csv, error) || !TakePlateOptions(args, plate, error))
        return BadUsage(error);
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
        return BadUsage(QStringLiteral("report needs exactly one FILE.ezz"));

    CliRun run;
    const int status = LoadAndCalculate(args.first(), run, plate);
    QTextStream err(stderr);
    for (const QString& message : run.services.messages)
        err << "! " << message << "\n";
    if (status != CliCompleted)
        return status;

    ResultReport report;
    FillResultReport(report, *run.record, run.outcome.histogram);
    const bool pictures = !pdf.isEmpty() || !jpeg.isEmpty();
    const RenderedReport rendered = RenderResultReport(report, pictures ? ChartPainter() : nullptr);

    QTextStream out(stdout);
    out << "Pages: " << rendered.PageCount() << "\n";
    out << "Export name: " << ExportFileName(report.testDate, report.title) << "\n";
    int result = CliCompleted;
    const auto write = [&](const QString& path, bool ok) {
        if (ok) {
            out << "Wrote " << path << "\n";
        } else {
            err << "report: cannot write " << path << ": " << error << "\n";
            result = CliBadUsage;
        }
    };
    if (!pdf.isEmpty())
        write(pdf, ExportPdf(rendered, pdf, &error));
    if (!jpeg.isEmpty())
        write(jpeg, ExportJpeg(rendered, jpeg, &error));
    if (!csv.isEmpty())
        write(csv, ExportCsv(*run.record, csv, &error));
    return result;
}
