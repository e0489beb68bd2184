/*
 * Turns a rendered report into export files: PdfDocument paints each page onto a PDF paint device
 * sized from the report's paper in millimetres, and ExportJpeg paints all pages one under another
 * into a single image encoded as JPEG. Both build the whole file in memory and hand it to
 * WriteWholeFile, whose error text reaches the caller. The PDF device gets its title, creator and
 * XMP metadata from ReportCreatorName and ReportXmpMetadata before the painter starts.
 */
#include "report/ReportExport.h"

#include "base/AppFolders.h"
#include "base/FileWriting.h"
#include "pdf/PdfPaintDevice.h"
#include "pdf/XmpPacket.h"
#include "report/RenderedReport.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>

namespace {

// Resolution of the PDF page's pixel grid; the rect passed to PaintPage is in these pixels. An A4
// page of 210 × 297 mm gives about 1654 × 2339 pixels.
constexpr int kPdfDpi = 200;
// QImage stores resolution per metre: at 200 dpi, 200 × 39.37 rounds to 7874.
constexpr double kInchesPerMetre = 1000.0 / 25.4;

// The error out-parameter is optional; with a null pointer the text is dropped.
void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QString ExportFileName(const QDate& testDate, const QString& reportTitle)
{
    // Room for the ".pdf" or ".jpg" the export appends.
    return ProposedFileName(testDate.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') + reportTitle, QString(),
                            4);
}

QString ReportCreatorName()
{
    return QStringLiteral("Corvane Vet ELISA Calculator");
}

// The fingerprint part is added only when a fingerprint exists, so a report without one carries
// the bare sign-off text; the keywords repeat the whole description.
QByteArray ReportXmpMetadata(const RenderedReport& report)
{
    XmpFields fields;
    fields.title = report.title;
    fields.description = report.signOff;
    if (!report.fingerprint.isEmpty())
        fields.description += QStringLiteral("; fingerprint ") + report.fingerprint;
    fields.keywords = fields.description;
    fields.creatorTool = ReportCreatorName();
    return XmpPacket(fields);
}

QByteArray PdfDocument(const RenderedReport& report)
{
    // Zero margins make the full page rect the whole sheet, so pages are painted edge to edge.
    const QPageLayout layout(QPageSize(report.paperSize, QPageSize::Millimeter), QPageLayout::Portrait,
                             QMarginsF(0, 0, 0, 0));
    const QSize pixels = layout.fullRectPixels(kPdfDpi).size();
    PdfPaintDevice document(layout.fullRectPoints().size(), pixels, kPdfDpi);
    document.SetTitle(report.title);
    document.SetCreator(ReportCreatorName());
    document.SetXmpMetadata(ReportXmpMetadata(report));
    QPainter painter;
    // A painter that cannot begin gives an empty array, which ExportPdf reports as a failure.
    if (!painter.begin(&document))
        return {};
    const QRectF paper(QPointF(0, 0), QSizeF(pixels));
    // Every page after the first opens a new page before it is painted; with zero pages the loop
    // does nothing and Finish is still called.
    for (int page = 0; page < report.PageCount(); ++page) {
        if (page > 0)
            document.NewPage();
        report.PaintPage(painter, page, paper);
    }
    painter.end();
    return document.Finish();
}

bool ExportPdf(const RenderedReport& report, const QString& path, QString* error)
{
    // The document is built in memory and then written in one step, so a failed export never leaves half a PDF
    // under the chosen name and a full disk is reported, not taken for success.
    const QByteArray pdf = PdfDocument(report);
    if (pdf.isEmpty()) {
        SetError(error, QStringLiteral("cannot start the PDF document"));
        return false;
    }
    return WriteWholeFile(path, pdf, error);
}

bool ExportJpeg(const RenderedReport& report, const QString& path, QString* error, double dpi, int quality)
{
    const QSize pageSize = report.PagePixelSize(dpi);
    // The image is one page wide and PageCount pages tall; max(1, …) keeps one page height for a
    // report without pages. Three A4 pages at 200 dpi need roughly 1654 × 7017 pixels.
    QImage image(pageSize.width(), pageSize.height() * std::max(1, report.PageCount()), QImage::Format_RGB32);
    if (image.isNull()) {
        SetError(error, QStringLiteral("not enough memory for the image"));
        return false;
    }
    const int dotsPerMetre = qRound(dpi * kInchesPerMetre);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    // A new QImage holds uninitialised pixels and RGB32 has no transparency, so the white fill
    // provides the paper colour.
    image.fill(Qt::white);
    {
        // The painter lives in its own scope, so painting has ended before the image is encoded.
        QPainter painter(&image);
        for (int page = 0; page < report.PageCount(); ++page)
            report.PaintPage(painter, page, QRectF(QPointF(0, page * pageSize.height()), QSizeF(pageSize)));
    }
    // Encoded in memory first: the image writer reports a failing file only as "Unknown error", the file writer
    // gives the system's reason.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image)) {
        SetError(error, writer.errorString());
        return false;
    }
    return WriteWholeFile(path, buffer.data(), error);
}
