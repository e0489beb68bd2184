/*
 * Displays a shared rendered report as stacked pages inside a scroll area, each page sized by the
 * report at 96 dpi times the zoom. Scroll ranges come from ContentSize, page positions from
 * PageRect, and the page under the view's centre line from CurrentPage, which NoteCurrentPage
 * compares with the last reported one before emitting currentPageChanged. Painting draws pages
 * from a per-page image cache that is emptied when the report or zoom changes and trimmed to the
 * visible pages on each paint; pages too large to cache are painted directly. Each change of
 * report, zoom, size or scroll position ends by calling NoteCurrentPage.
 */
#include "report/ReportPageView.h"

#include "report/RenderedReport.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kScreenDpi = 96.0;
const QColor kDesk(128, 128, 128);
const QColor kShadow(80, 80, 80);
// Pages larger than this (in device pixels) are painted straight onto the screen instead of kept as images: at the
// highest zoom one A4 page would take about 100 MB.
constexpr qint64 kMaxCachedPixels = 8'000'000;

} // namespace

// paintEvent fills the update rect with the desk colour itself, so the viewport's automatic
// background fill is turned off.
ReportPageView::ReportPageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
}

ReportPageView::~ReportPageView() = default;

void ReportPageView::SetReport(std::shared_ptr<const RenderedReport> report)
{
    // Cached images and the last page index belong to the old report and are discarded. With
    // m_lastCurrent reset to -1, the final NoteCurrentPage emits the new page even when its index
    // equals the old one. Only when both are -1 is nothing emitted.
    m_report = std::move(report);
    m_cache.clear();
    m_lastCurrent = -1;
    UpdateScrollBars();
    // The ranges are updated first, then the horizontal position goes to the middle of its range.
    // For example, a range of 0–40 gives 20, which centres pages wider than the view.
    horizontalScrollBar()->setValue((horizontalScrollBar()->maximum() + 1) / 2);
    verticalScrollBar()->setValue(0);
    viewport()->update();
    NoteCurrentPage();
}

void ReportPageView::SetZoom(double factor)
{
    factor = std::max(factor, kMinZoom);
    if (factor == m_zoom)
        return;
    // Keep the point in the middle of the view in the middle.
    const QSize before = ContentSize();
    // The view centre is taken as a fraction of the content size before the zoom changes; max(1,
    // …) avoids a division by zero without pages. For example, a scroll of 100, a view 400 wide
    // and content 1000 wide give cx = 0.3; with content 1980 wide after the change, the new value
    // is 0.3 × 1980 − 200 = 394.
    const double cx = (horizontalScrollBar()->value() + viewport()->width() / 2.0) / std::max(1, before.width());
    const double cy = (verticalScrollBar()->value() + viewport()->height() / 2.0) / std::max(1, before.height());
    m_zoom = factor;
    m_cache.clear();
    // The ranges are widened before setValue, or the scroll bar would clamp the new position to
    // the old range.
    UpdateScrollBars();
    const QSize after = ContentSize();
    horizontalScrollBar()->setValue(qRound(cx * after.width() - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(qRound(cy * after.height() - viewport()->height() / 2.0));
    viewport()->update();
    NoteCurrentPage();
}

QSize ReportPageView::PageSize() const
{
    if (!m_report)
        return QSize();
    return m_report->PagePixelSize(kScreenDpi * m_zoom);
}

// The width is one page plus a gap on each side; the height is a gap above each page plus one
// below the last. Two pages 800 high give 2 × (800 + 10) + 10 = 1630.
QSize ReportPageView::ContentSize() const
{
    const int pages = m_report ? m_report->PageCount() : 0;
    if (pages == 0)
        return QSize(0, 0);
    const QSize page = PageSize();
    return QSize(page.width() + 2 * kPageGap, pages * (page.height() + kPageGap) + kPageGap);
}

QRect ReportPageView::PageRect(int index) const
{
    const QSize page = PageSize();
    // Narrower than the view: centred.
    const int left = std::max(kPageGap, (viewport()->width() - page.width()) / 2);
    return QRect(QPoint(left, kPageGap + index * (page.height() + kPageGap)), page);
}

int ReportPageView::CurrentPage() const
{
    const int pages = m_report ? m_report->PageCount() : 0;
    if (pages == 0)
        return -1;
    const int middle = verticalScrollBar()->value() + viewport()->height() / 2;
    const int step = PageSize().height() + kPageGap;
    // Each page takes one step of its height plus a gap; subtracting half a gap moves the
    // boundaries into the middle of the gaps. For example, a page 1123 high (step 1133), a scroll
    // of 1000 and a view 600 high give middle 1300 and (1300 − 5) / 1133 = 1, the second page. The
    // clamp keeps positions past the last page on that page.
    return std::clamp((middle - kPageGap / 2) / std::max(1, step), 0, pages - 1);
}

void ReportPageView::ShowPage(int index)
{
    if (!m_report || index < 0 || index >= m_report->PageCount())
        return;
    // The value is one gap less than the page's top, so the gap above the page stays in view. The
    // scroll bar clamps values past its maximum, which happens near the last pages.
    verticalScrollBar()->setValue(PageRect(index).top() - kPageGap);
}

void ReportPageView::UpdateScrollBars()
{
    const QSize content = ContentSize();
    const QSize view = viewport()->size();
    // The range is how far the content exceeds the view, never below 0. The page step equals the
    // visible size, so page up and page down move one screenful.
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(20);
}

void ReportPageView::NoteCurrentPage()
{
    const int current = CurrentPage();
    // A signal is emitted only on a real change, so scrolling within one page stays silent.
    if (current == m_lastCurrent)
        return;
    m_lastCurrent = current;
    Q_EMIT currentPageChanged(current);
}

void ReportPageView::resizeEvent(QResizeEvent* event)
{
    // A new view size changes both the scroll ranges and which page lies under the centre line.
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    NoteCurrentPage();
}

void ReportPageView::scrollContentsBy(int dx, int dy)
{
    // Already painted pixels are moved and only the exposed strip is repainted; paintEvent then
    // draws just the pages that meet that strip.
    viewport()->scroll(dx, dy);
    NoteCurrentPage();
}

const QImage* ReportPageView::CachedPage(int index)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = PageSize() * ratio;
    // The page size is taken at device resolution, so a 2× screen needs four times the pixels. The
    // 64-bit product cannot overflow: 2000 × 3000 = 6,000,000 is cached, 3000 × 4000 = 12,000,000
    // is not.
    if (qint64(pixels.width()) * pixels.height() > kMaxCachedPixels)
        return nullptr;
    auto found = m_cache.find(index);
    if (found == m_cache.end()) {
        // A missing page is painted once at device resolution, with the image's pixel ratio set so
        // that drawing it at logical coordinates covers exactly PageSize.
        QImage image(pixels, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        m_report->PaintPage(painter, index, QRectF(QPointF(0, 0), QSizeF(PageSize())));
        painter.end();
        // The returned pointer points into m_cache and holds only until the hash changes again, so
        // paintEvent uses it within the same loop pass.
        found = m_cache.insert(index, image);
    }
    return &found.value();
}

void ReportPageView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), kDesk);
    if (!m_report)
        return;
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // Only the pages in view are kept: scrolling through a long report does not pile up images.
    QHash<int, QImage> keep;
    for (int i = 0; i < m_report->PageCount(); ++i) {
        // PageRect is in content coordinates; subtracting the scroll offset gives viewport
        // coordinates.
        const QRect page = PageRect(i).translated(-offset);
        // Pages outside the viewport are neither painted nor kept, so they leave the cache at the
        // end of this paint.
        if (!page.intersects(viewport()->rect()))
            continue;
        const QImage* image = CachedPage(i);
        // Visible pages are kept even when outside the update rect, so a later partial repaint
        // finds them ready.
        if (image)
            keep.insert(i, *image);
        // The 3-pixel widening takes in the shadow, so a strip that touches only the shadow still
        // repaints it.
        if (!page.adjusted(0, 0, 3, 3).intersects(event->rect()))
            continue;
        // The shadow is the page rect moved 3 pixels right and down; the page drawn over it leaves
        // only a right and bottom edge visible.
        painter.fillRect(page.translated(3, 3), kShadow);
        if (image) {
            painter.drawImage(page.topLeft(), *image);
        } else {
            // An uncached page is painted directly, clipped to the part of the update rect it
            // covers. Saving and restoring the painter keeps that clip from reaching the next
            // page.
            painter.save();
            painter.setClipRect(page.intersected(event->rect()));
            m_report->PaintPage(painter, i, QRectF(page));
            painter.restore();
        }
    }
    // QImage copies share their pixel data, so keep holds no second buffer; assigning it drops the
    // pages that scrolled away.
    m_cache = keep;
}
