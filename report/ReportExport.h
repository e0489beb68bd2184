#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

class RenderedReport;

// The name an export proposes, without extension: the test date as "yyyyMMdd", "-", the report title; characters
// that cannot stand in a file name become "_", and a long title is cut so the name with ".pdf" or ".jpg" fits the
// file system's limit of 255 bytes.
QString ExportFileName(const QDate& testDate, const QString& reportTitle);

// The name of this program as PDF documents record their creator.
QString ReportCreatorName();

// The PDF's XMP metadata: the title, and as description and keywords what the footer says of the sign-off and the
// fingerprint, so a document's properties tell whether it was released without opening it.
QByteArray ReportXmpMetadata(const RenderedReport& report);

// Every page as one A4 PDF document (version 1.6, 200 dpi, fonts embedded, the report title as document title), with
// a text layer that reads back as the printed text. Empty when the document cannot be started.
QByteArray PdfDocument(const RenderedReport& report);

// Writes every page into one A4 PDF (version 1.6, 200 dpi, fonts embedded, the report title as document title).
// Returns false and sets error when the file cannot be written.
bool ExportPdf(const RenderedReport& report, const QString& path, QString* error = nullptr);

// Paints every page, one under the other, into one image at `dpi` and writes it as JPEG with the given quality.
// Returns false and sets error when the file cannot be written.
bool ExportJpeg(const RenderedReport& report, const QString& path, QString* error = nullptr, double dpi = 200.0,
                int quality = 90);
