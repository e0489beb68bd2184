/*
 * Presents a PDF document to QPainter as a paint device at a fixed dpi. metric reports the page
 * size in pixels and millimetres, paintEngine hands out the PdfPaintEngine that writes page
 * content, and the PdfDocumentWriter collects pages and resources. NewPage moves the engine's
 * content into the writer and resets it, and Finish does the same for the last page before
 * returning the file.
 */
#include "pdf/PdfPaintDevice.h"

#include "pdf/PdfDocumentWriter.h"
#include "pdf/PdfPaintEngine.h"

#include <climits>

// m_writer is declared before m_engine, so it is built before the engine that keeps a reference to
// it and destroyed after it. At 300 dpi one pixel is 72/300 = 0.24 points.
PdfPaintDevice::PdfPaintDevice(const QSizeF& pagePoints, const QSize& pagePixels, int dpi)
    : m_pagePoints(pagePoints), m_pagePixels(pagePixels), m_dpi(dpi),
      m_writer(std::make_unique<PdfDocumentWriter>(pagePoints)),
      m_engine(std::make_unique<PdfPaintEngine>(*m_writer, 72.0 / dpi, pagePoints.height()))
{}

PdfPaintDevice::~PdfPaintDevice() = default;

void PdfPaintDevice::SetTitle(const QString& title)
{
    m_writer->SetTitle(title);
}

void PdfPaintDevice::SetCreator(const QString& creator)
{
    m_writer->SetCreator(creator);
}

void PdfPaintDevice::SetXmpMetadata(const QByteArray& xmp)
{
    m_writer->SetXmpMetadata(xmp);
}

void PdfPaintDevice::NewPage()
{
    m_writer->AddPage(m_engine->Content());
    m_engine->StartNextPage();
}

QByteArray PdfPaintDevice::Finish()
{
    // Calling NewPage right before Finish therefore leaves a last page with nothing drawn on it.
    NewPage(); // ends the last page
    return m_writer->Finish();
}

QPaintEngine* PdfPaintDevice::paintEngine() const
{
    return m_engine.get();
}

int PdfPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_pagePixels.width();
    case PdmHeight:
        return m_pagePixels.height();
    case PdmWidthMM:
        // For example, an A4 width of 595.28 points gives 595.28 × 25.4 / 72 = 210 mm.
        return qRound(m_pagePoints.width() * 25.4 / 72.0);
    case PdmHeightMM:
        return qRound(m_pagePoints.height() * 25.4 / 72.0);
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}
