#include "PreviewFixture.h"

#include "experiment/CountText.h"
#include "experiment/ExperimentRecord.h"
#include "report/RenderedReport.h"

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>

void FillCalculablePlate(ExperimentRecord& record, int samples, const QString& kitName)
{
    using F = ExperimentRecord;
    record.ApplyMethodPreset(JudgmentMethod::FromIndex(0));
    record.SetText(F::ProductCode, QStringLiteral("DH-0421"));
    record.SetText(F::KitName, kitName);
    record.SetText(F::KitLotNo, QStringLiteral("L2026-11"));
    record.SetText(F::Tester, QStringLiteral("Li Wei"));
    record.SetText(F::Reviewer, QStringLiteral("Zhang Min"));
    record.SetTestDate(QDateTime(QDate(2026, 12, 5), QTime(9, 30)));
    EnterCount(record, F::SampleRepeats, QStringLiteral("1"));
    EnterCount(record, F::SampleCount, QString::number(samples));
    const char* const controls[][2] = {{"N", "0.1000"}, {"N", "0.1200"}, {"P", "1.1000"}, {"P", "1.2000"}};
    for (int well = 0; well < 4 + samples; ++well) {
        // Plate order: down the column first.
        const int row = well % F::kRows;
        const int col = well / F::kRows;
        if (well < 4) {
            record.SetLayoutCode(row, col, QString::fromLatin1(controls[well][0]));
            record.SetAbsorbance(row, col, QString::fromLatin1(controls[well][1]));
        } else {
            record.SetLayoutCode(row, col, QStringLiteral("S%1").arg(well - 3));
            record.SetAbsorbance(row, col, QString::number(0.15 + (well % 9) * 0.1, 'f', 4));
        }
    }
}

QStringList ReportTexts(const RenderedReport& report)
{
    QStringList texts;
    for (const RenderedPage& page : report.pages) {
        for (const PageItem& item : page.items) {
            if (!item.text.isEmpty())
                texts << item.text;
        }
    }
    return texts;
}

QString PdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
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
    const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(QString::fromUtf8(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}
