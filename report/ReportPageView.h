#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>

#include <memory>

class RenderedReport;

// The pages of a rendered report one under the other on a grey desk, at a fixed zoom factor (1.0 shows the paper
// at 96 pixels per inch). The view shares the pages it shows, so they outlive whatever produced them.
class ReportPageView final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY(ReportPageView)

public:
    static constexpr double kMinZoom = 0.25;
    static constexpr int kPageGap = 10; // desk pixels around and between pages

    explicit ReportPageView(QWidget* parent = nullptr);
    ~ReportPageView() override;

    // Shows these pages from the top; null shows an empty desk.
    void SetReport(std::shared_ptr<const RenderedReport> report);
    const std::shared_ptr<const RenderedReport>& Report() const { return m_report; }

    // Factors below kMinZoom are raised to it. The point at the centre of the view stays where it is on the pages.
    void SetZoom(double factor);
    double Zoom() const { return m_zoom; }

    // The page that holds the centre line of the view; -1 without pages.
    int CurrentPage() const;
    // Scrolls so that the page's top edge is at the top of the view.
    void ShowPage(int index);
    // A page's place on the desk, in content pixels (scroll position 0,0).
    QRect PageRect(int index) const;

Q_SIGNALS:
    void currentPageChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize PageSize() const;
    QSize ContentSize() const;
    void UpdateScrollBars();
    void NoteCurrentPage();
    // The page painted at the current zoom, kept while the zoom stays; null when too large to keep.
    const QImage* CachedPage(int index);

    std::shared_ptr<const RenderedReport> m_report;
    double m_zoom = 1.0;
    int m_lastCurrent = -1;
    QHash<int, QImage> m_cache;
};
