#include "report/ReportExport.h"

#include "base/AppFolders.h"
#include "report/RenderedReport.h"

#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

constexpr int kPdfDpi = 200;
constexpr double kInchesPerMetre = 1000.0 / 25.4;

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QString ExportFileName(const QDate& testDate, const QString& reportTitle)
{
    return SafeFileName(testDate.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') + reportTitle);
}

QString ReportCreatorName()
{
    return QStringLiteral("Corvane Vet ELISA Calculator");
}

bool ExportPdf(const RenderedReport& report, const QString& path, QString* error)
{
    // Write to a temporary file first so a failed export never leaves half a PDF under the chosen name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        SetError(error, file.errorString());
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        writer.setResolution(kPdfDpi);
        writer.setPageSize(QPageSize(report.paperSize, QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(report.title);
        writer.setCreator(ReportCreatorName());
        QPainter painter;
        if (!painter.begin(&writer)) {
            SetError(error, QStringLiteral("cannot start the PDF document"));
            file.cancelWriting();
            return false;
        }
        const QRectF paper(QPointF(0, 0), QSizeF(writer.pageLayout().fullRectPixels(kPdfDpi).size()));
        for (int page = 0; page < report.PageCount(); ++page) {
            if (page > 0)
                writer.newPage();
            report.PaintPage(painter, page, paper);
        }
        painter.end();
    }
    if (!file.commit()) {
        SetError(error, file.errorString());
        return false;
    }
    return true;
}

bool ExportJpeg(const RenderedReport& report, const QString& path, QString* error, double dpi, int quality)
{
    const QSize pageSize = report.PagePixelSize(dpi);
    QImage image(pageSize.width(), pageSize.height() * std::max(1, report.PageCount()), QImage::Format_RGB32);
    if (image.isNull()) {
        SetError(error, QStringLiteral("not enough memory for the image"));
        return false;
    }
    const int dotsPerMetre = qRound(dpi * kInchesPerMetre);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        for (int page = 0; page < report.PageCount(); ++page)
            report.PaintPage(painter, page, QRectF(QPointF(0, page * pageSize.height()), QSizeF(pageSize)));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        SetError(error, file.errorString());
        return false;
    }
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image)) {
        SetError(error, writer.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        SetError(error, file.errorString());
        return false;
    }
    return true;
}
