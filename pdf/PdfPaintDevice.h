#pragma once

#include <QByteArray>
#include <QPaintDevice>
#include <QSize>
#include <QSizeF>

#include <memory>

class PdfDocumentWriter;
class PdfPaintEngine;

// A PDF document to paint on with QPainter, page after page, at a fixed resolution. Fonts are embedded as subsets
// of the glyphs drawn; glyphs converted for one document are kept for the next, so a batch of reports converts each
// once.
class PdfPaintDevice final : public QPaintDevice
{
public:
    // Every page `pagePoints` in size; painting is in device pixels at `dpi`, and a page is `pagePixels` of them.
    PdfPaintDevice(const QSizeF& pagePoints, const QSize& pagePixels, int dpi);
    ~PdfPaintDevice() override;

    void SetTitle(const QString& title);
    void SetCreator(const QString& creator);
    void SetXmpMetadata(const QByteArray& xmp);

    // Ends the page painted so far and starts the next one; the painter stays active.
    void NewPage();
    // The whole document, once the painter has ended.
    QByteArray Finish();

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSizeF m_pagePoints;
    QSize m_pagePixels;
    int m_dpi;
    std::unique_ptr<PdfDocumentWriter> m_writer;
    std::unique_ptr<PdfPaintEngine> m_engine;
};
