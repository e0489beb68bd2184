#include "report/RenderedReport.h"

#include "report/HistogramPainter.h"
#include "report/ReportFonts.h"
#include "report/StandardCurveDrawing.h"
#include "report/TextFitting.h"

#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMmPerInch = 25.4;
// Frame lines are one pixel at 96 dpi, text keeps 2 by 1 pixels off the cell's edges: the report's cells were laid
// out in pixels at 96 dpi, and these keep them as they were drawn there.
constexpr double kLineMm = kMmPerInch / 96.0;
constexpr double kGapXMm = 2 * kMmPerInch / 96.0;
constexpr double kGapYMm = 1 * kMmPerInch / 96.0;

QRectF ToDevice(const QRectF& mm, const QRectF& paperRect, double pxPerMm)
{
    return QRectF(paperRect.left() + mm.left() * pxPerMm, paperRect.top() + mm.top() * pxPerMm, mm.width() * pxPerMm,
                  mm.height() * pxPerMm);
}

// Whether Qt must shape the text for it to look right: combining marks that have no precomposed form sit on their
// base letter only when shaped.
bool HasCombiningMark(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining ||
               c.category() == QChar::Mark_Enclosing;
    });
}

} // namespace

QVector<const PageItem*> RenderedPage::ItemsNamed(const QString& name) const
{
    QVector<const PageItem*> found;
    for (const PageItem& item : items) {
        if (item.objectName == name)
            found.append(&item);
    }
    return found;
}

QSize RenderedReport::PagePixelSize(double dpi) const
{
    return QSize(qRound(paperSize.width() / kMmPerInch * dpi), qRound(paperSize.height() / kMmPerInch * dpi));
}

void RenderedReport::PaintPage(QPainter& painter, int index, const QRectF& paperRect) const
{
    if (index < 0 || index >= PageCount())
        return;
    EnsureReportFonts();
    const double pxPerMm = paperRect.width() / paperSize.width();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(paperRect, Qt::white);
    for (const PageItem& item : pages[index].items)
        PaintItem(painter, item, paperRect, pxPerMm);
    painter.restore();
}

void RenderedReport::PaintItem(QPainter& painter, const PageItem& item, const QRectF& paperRect, double pxPerMm) const
{
    const QRectF box = ToDevice(item.rect, paperRect, pxPerMm);
    const CellStyle& style = item.style;
    painter.save();

    switch (item.kind) {
    case ReportObject::Text: {
        if (style.fill.isValid())
            painter.fillRect(box, style.fill);
        if (!item.text.isEmpty()) {
            // A letter typed as its base and a combining accent (e + U+0301) is drawn as the one letter it is.
            const QString text = item.text.normalized(QString::NormalizationForm_C);
            QFont font(style.fontFamily);
            // Point sizes count at the device's own resolution; rescale so the text keeps its size on the paper
            // whatever scale paperRect has on this device.
            const double deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
            font.setPointSizeF(style.fontPoints * pxPerMm * kMmPerInch / deviceDpi);
            font.setBold(style.bold);
            // Shaping with the CJK font's OpenType features picks digit glyphs that PDF readers cannot map back to
            // characters, so searching or copying "S12" from the PDF would find "S". Our scripts need no shaping;
            // texts with combining marks left after composing do.
            if (!HasCombiningMark(text))
                font.setStyleStrategy(QFont::PreferNoShaping);
            const QRectF textBox =
                box.adjusted(kGapXMm * pxPerMm, kGapYMm * pxPerMm, -kGapXMm * pxPerMm, -kGapYMm * pxPerMm);
            const FittedText fitted =
                FitText(text, font, textBox.size(), style.fit, style.minFontScale, painter.device());
            painter.save();
            painter.setFont(fitted.font);
            painter.setPen(style.textColor);
            if (style.clip)
                painter.setClipRect(box, Qt::IntersectClip);
            painter.drawText(textBox, static_cast<int>(style.alignment) | Qt::TextDontClip, fitted.text);
            painter.restore();
        }
        const double line = kLineMm * pxPerMm;
        const QLineF sides[] = {QLineF(box.topLeft(), box.bottomLeft()), QLineF(box.topLeft(), box.topRight()),
                                QLineF(box.topRight(), box.bottomRight()), QLineF(box.bottomLeft(), box.bottomRight())};
        for (int side = CellStyle::Left; side <= CellStyle::Bottom; ++side) {
            if (!style.frame[side].isValid())
                continue;
            painter.setPen(QPen(style.frame[side], line, Qt::SolidLine, Qt::SquareCap));
            painter.drawLine(sides[side]);
        }
        break;
    }
    case ReportObject::Picture: {
        if (item.picture.isNull())
            break;
        QSizeF size = item.picture.size();
        size.scale(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.topLeft(), size);
        // Hand the device a picture at its own resolution rather than the stored one, so a PDF carries it at the
        // resolution it is written with.
        const QTransform& toDevice = painter.deviceTransform();
        const QSize pixels = toDevice.mapRect(target).size().toSize();
        const QImage scaled = pixels.isEmpty()
                                  ? item.picture
                                  : item.picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(target, scaled);
        break;
    }
    case ReportObject::Histogram:
    case ReportObject::TiterProfile: {
        const bool od = item.kind == ReportObject::Histogram;
        painter.fillRect(box, Qt::white);
        if (histogramPainter) {
            painter.setClipRect(box, Qt::IntersectClip);
            histogramPainter->Paint(painter, box, item.rect.size(), od ? histogram : titerProfile,
                                    od ? histogramTitle : titerProfileTitle);
        }
        break;
    }
    case ReportObject::StandardCurve:
        painter.fillRect(box, Qt::white);
        if (standardCurve)
            PaintStandardCurve(painter, box, item.rect.size(), *standardCurve);
        break;
    }
    painter.restore();
}
