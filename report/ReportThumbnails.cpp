/*
 * Keeps a vertical list of page thumbnails in step with the page view. SetReport paints each page
 * of a rendered report into a small icon and marks the first page. Choosing an item emits
 * pageChosen with its index. SetCurrentPage lets the view mark the page it shows without that mark
 * coming back as a request. Both methods block signals while they change the list, so rebuilding
 * or marking never asks for a page.
 */
#include "report/ReportThumbnails.h"

#include "report/RenderedReport.h"

#include <QPainter>
#include <QSignalBlocker>

namespace {

// Thumbnail width in logical pixels; the height follows the paper's proportions.
constexpr int kThumbWidth = 110;

} // namespace

ReportThumbnails::ReportThumbnails(QWidget* parent) : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSpacing(6);
    setFixedWidth(kPaneWidth);
    // The row is -1 when the list has no current item, and that is no page to show.
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            Q_EMIT pageChosen(row);
    });
    // A click on the page already marked shows it again after the view was scrolled away by other means.
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Q_EMIT pageChosen(row(item)); });
}

ReportThumbnails::~ReportThumbnails() = default;

void ReportThumbnails::SetReport(const std::shared_ptr<const RenderedReport>& report)
{
    // Without the blocker, clear and setCurrentRow would emit currentRowChanged and make the view
    // jump during the rebuild.
    const QSignalBlocker blocker(this);
    clear();
    if (!report)
        return;
    const qreal ratio = devicePixelRatioF();
    // Keeps the paper's aspect ratio. For paper 210 wide and 297 high, the height is qRound(110 ×
    // 297 / 210), which is 156.
    const QSize size(kThumbWidth, qRound(kThumbWidth * report->paperSize.height() / report->paperSize.width()));
    setIconSize(size);
    for (int i = 0; i < report->PageCount(); ++i) {
        // The image is sized in device pixels so the icons stay sharp on high-density screens. At
        // ratio 2, a 110×156 thumbnail is painted at 220×312.
        QImage image(size * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            report->PaintPage(painter, i, QRectF(QPointF(0, 0), QSizeF(size)));
            painter.setPen(Qt::darkGray);
            painter.drawRect(QRectF(0, 0, size.width() - 1, size.height() - 1));
        }
        // The same picture when selected: the list's highlight behind the number is mark enough.
        const QPixmap picture = QPixmap::fromImage(image);
        QIcon icon(picture);
        icon.addPixmap(picture, QIcon::Selected);
        auto* item = new QListWidgetItem(icon, QString::number(i + 1), this);
        item->setTextAlignment(Qt::AlignHCenter);
    }
    // Marks page 1 whenever there are pages; the signals are still blocked, so nothing is asked of
    // the view.
    setCurrentRow(report->PageCount() > 0 ? 0 : -1);
}

void ReportThumbnails::SetCurrentPage(int index)
{
    const QSignalBlocker blocker(this);
    setCurrentRow(index);
}
