#pragma once

#include "experiment/HistogramData.h"
#include "report/ReportBands.h"

#include <QSizeF>

#include <memory>

class HistogramPainter;
class QPainter;
struct StandardCurvePicture;

// One object placed on a page; rect is in millimetres from the paper's top-left corner.
struct PageItem
{
    QString objectName;
    ReportObject::Kind kind = ReportObject::Text;
    QRectF rect;
    CellStyle style;
    QString text;
    QImage picture;
};

struct RenderedPage
{
    QVector<PageItem> items; // in painting order

    // The items made from the object of that name, in order (a row cell appears once per row on the page).
    QVector<const PageItem*> ItemsNamed(const QString& name) const;
};

// The pages of one rendering. Owns copies of everything it shows, so it stays valid and unchanged after the record
// it came from changes or goes away, and after a language switch. Painting is repeatable and the same on every
// device: preview widget, QPrinter, QPdfWriter, QImage.
class RenderedReport
{
public:
    QSizeF paperSize{210.0, 297.0}; // millimetres
    QVector<RenderedPage> pages;
    QString title;       // document title
    QString signOff;     // who signed it, or that it is not released, as its pages say
    QString fingerprint; // of the recorded revision; may be empty
    HistogramData histogram;
    QString histogramTitle;
    HistogramData titerProfile; // the titer groups, for kits with titer settings
    QString titerProfileTitle;
    // Draws the histogram objects; without one their area stays white.
    std::shared_ptr<const HistogramPainter> histogramPainter;
    // The standard curve's picture (standard-curve method); without one its area stays white.
    std::shared_ptr<const StandardCurvePicture> standardCurve;

    int PageCount() const { return static_cast<int>(pages.size()); }

    // Paints page `index` so that the paper fills paperRect (in the painter's current coordinates). Fonts keep
    // their point size relative to the paper at any scale and device resolution.
    void PaintPage(QPainter& painter, int index, const QRectF& paperRect) const;

    // The paper of one page in device pixels at the given resolution.
    QSize PagePixelSize(double dpi) const;

private:
    void PaintItem(QPainter& painter, const PageItem& item, const QRectF& paperRect, double pxPerMm) const;
};
