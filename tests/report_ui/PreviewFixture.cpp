/*
 * Helpers shared by the report window tests and the preview harness. FillCalculablePlate writes
 * controls and samples into an experiment record so that a calculation succeeds. ReportTexts reads
 * back every text of a rendered report. PdfText and PdfPageCount run the pdftotext and pdfinfo
 * command-line tools on a written PDF. Both report texts and PDF texts pass through WithoutSpaces,
 * so the strings can be compared regardless of how the tool spaces words.
 */
#include "PreviewFixture.h"

#include "experiment/CountText.h"
#include "experiment/ExperimentRecord.h"
#include "report/RenderedReport.h"

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>

void FillCalculablePlate(ExperimentRecord& record, int samples, const QString& kitName)
{
    record.ApplyMethodPreset(JudgmentMethod::FromIndex(0));
    record.SetText(ExperimentRecord::ProductCode, QStringLiteral("DH-0421"));
    record.SetText(ExperimentRecord::KitName, kitName);
    record.SetText(ExperimentRecord::KitLotNo, QStringLiteral("L2026-11"));
    record.SetText(ExperimentRecord::Tester, QStringLiteral("Li Wei"));
    record.SetText(ExperimentRecord::Reviewer, QStringLiteral("Zhang Min"));
    record.SetTestDate(QDateTime(QDate(2026, 12, 5), QTime(9, 30)));
    EnterCount(record, ExperimentRecord::SampleRepeats, QStringLiteral("1"));
    EnterCount(record, ExperimentRecord::SampleCount, QString::number(samples));
    const char* const controls[][2] = {{"N", "0.1000"}, {"N", "0.1200"}, {"P", "1.1000"}, {"P", "1.2000"}};
    // Wells 0 to 3 hold the four controls and every later well holds one sample.
    for (int well = 0; well < 4 + samples; ++well) {
        // Plate order: down the column first.
        const int row = well % ExperimentRecord::kRows;
        const int col = well / ExperimentRecord::kRows;
        if (well < 4) {
            record.SetLayoutCode(row, col, QString::fromLatin1(controls[well][0]));
            record.SetAbsorbance(row, col, QString::fromLatin1(controls[well][1]));
        } else {
            // The sample number is the well index minus 3, so well 4 becomes S1.
            record.SetLayoutCode(row, col, QStringLiteral("S%1").arg(well - 3));
            // The ODs cycle through nine values: well 4 gives 0.5500, well 8 gives 0.9500 and well
            // 9 gives 0.1500.
            record.SetAbsorbance(row, col, QString::number(0.15 + (well % 9) * 0.1, 'f', 4));
        }
    }
}

QStringList ReportTexts(const RenderedReport& report)
{
    QStringList texts;
    for (const RenderedPage& page : report.pages) {
        for (const PageItem& item : page.items) {
            // Items without text, such as lines or the chart, are skipped.
            if (!item.text.isEmpty())
                texts << item.text;
        }
    }
    return texts;
}

QString PdfText(const QString& path)
{
    QProcess process;
    // The trailing "-" makes pdftotext write to standard output, which is read after it exits.
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // The tool gets up to 30 s. A timeout or a non-zero exit returns an empty string, which
    // callers check for.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return WithoutSpaces(QString::fromUtf8(process.readAllStandardOutput()));
}

QString WithoutSpaces(const QString& text)
{
    QString result;
    for (QChar c : text) {
        if (!c.isSpace())
            result += c;
    }
    return result;
}

int PdfPageCount(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return -1;
    // MultilineOption lets ^ match at each line start, so the "Pages:" line is found wherever it
    // stands in pdfinfo's output. Without a match the result is -1.
    const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(QString::fromUtf8(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}
