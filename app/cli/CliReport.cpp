/*
 * Runs the report command in one of two modes. With output folders, the remaining arguments are
 * all experiment files and go to the batch runner. Otherwise exactly one experiment file is
 * loaded, optionally given a plate file, calculated, and written to the requested PDF, JPEG and
 * CSV files. Options are taken out of the argument list first, so what remains must be file names;
 * the single-file mode prints the page count, the proposed export name and each written file on
 * stdout and write failures on stderr.
 */
#include "app/cli/CliCommands.h"
#include "app/cli/CliSupport.h"
#include "report/HistogramDrawing.h"
#include "report/ReportBatch.h"
#include "report/ReportCsv.h"
#include "report/ReportExport.h"
#include "report/ResultReport.h"

#include <QTextStream>

#include <algorithm>
#include <memory>

namespace {

// Every usage error ends with a pointer to the help text.
int BadUsage(const QString& error)
{
    QTextStream(stderr) << error << "\nSee corvane-elisa-cli --help\n";
    return CliBadUsage;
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
    BatchOutputs folders;
    if (!TakeLanguageOption(args, error) || !TakeValueOption(args, QStringLiteral("--pdf"), pdf, error) ||
        !TakeValueOption(args, QStringLiteral("--jpeg"), jpeg, error) ||
        !TakeValueOption(args, QStringLiteral("--csv"), csv, error) || !TakePlateOptions(args, plate, error) ||
        !TakeValueOption(args, QStringLiteral("--pdf-dir"), folders.pdfDir, error) ||
        !TakeValueOption(args, QStringLiteral("--jpeg-dir"), folders.jpegDir, error) ||
        !TakeValueOption(args, QStringLiteral("--csv-dir"), folders.csvDir, error))
        return BadUsage(error);
    // Computed after all known options are taken, so any word still starting with "--" is an
    // unknown option.
    const bool anyOption = std::any_of(args.begin(), args.end(), [](const QString& a) { return a.startsWith("--"); });
    if (!folders.IsEmpty()) {
        if (!pdf.isEmpty() || !jpeg.isEmpty() || !csv.isEmpty())
            return BadUsage(QStringLiteral("report takes either output files or output folders, not both"));
        // One plate file belongs to one experiment.
        if (!plate.file.isEmpty())
            return BadUsage(QStringLiteral("--od takes one FILE.ezz, not output folders"));
        if (args.isEmpty() || anyOption)
            return BadUsage(QStringLiteral("report needs one or more FILE.ezz"));
        return RunReportBatch(args, folders);
    }
    // Without folders exactly one file must remain; a leftover option is refused here too.
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
        return BadUsage(QStringLiteral("report needs exactly one FILE.ezz"));

    CliRun run;
    const int status = LoadAndCalculate(args.first(), run, plate);
    QTextStream err(stderr);
    // Messages from loading, the plate file and the calculation are shown even when the
    // calculation stopped.
    for (const QString& message : run.services.messages)
        err << "! " << message << "\n";
    if (status != CliCompleted)
        return status;

    ResultReport report;
    FillResultReport(report, *run.record, run.result);
    const bool pictures = !pdf.isEmpty() || !jpeg.isEmpty();
    // The histogram drawing is made only for PDF or JPEG; a CSV-only run renders without one.
    const RenderedReport rendered =
        RenderResultReport(report, pictures ? std::make_shared<HistogramDrawing>() : nullptr);

    QTextStream out(stdout);
    out << "Pages: " << rendered.PageCount() << "\n";
    out << "Export name: " << ExportFileName(report.testDate, report.title) << "\n";
    int result = CliCompleted;
    // A failed write sets CliBadUsage but later outputs are still tried; error holds the text of
    // the latest failure.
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
        write(csv, ExportCsv(*run.record, run.result, csv, &error));
    return result;
}
