#pragma once

#include <QString>
#include <QStringList>

class ExperimentRecord;
class RenderedReport;

// Writes a plate that calculates without messages under the S/P method: two negative and two positive controls in
// A1..D1, then `samples` single-well samples in plate order, with the given kit name.
void FillCalculablePlate(ExperimentRecord& record, int samples, const QString& kitName);

// Every text the pages show, page by page, in painting order.
QStringList ReportTexts(const RenderedReport& report);

// The text of a PDF as pdftotext gives it, without any white space (the tool puts its own between words); empty
// when it fails.
QString PdfText(const QString& path);

// The text without any white space, to compare with PdfText.
QString WithoutSpaces(const QString& text);

// The page count pdfinfo gives; -1 when it fails.
int PdfPageCount(const QString& path);
