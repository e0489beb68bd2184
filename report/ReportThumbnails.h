#pragma once

#include <QListWidget>

#include <memory>

class RenderedReport;

// The thumbnail pane: one small picture of each page with its number; choosing one asks the page view to show it.
class ReportThumbnails final : public QListWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(ReportThumbnails)

public:
    static constexpr int kPaneWidth = 150;

    explicit ReportThumbnails(QWidget* parent = nullptr);
    ~ReportThumbnails() override;

    void SetReport(const std::shared_ptr<const RenderedReport>& report);
    // Marks the page on view without asking to show it again.
    void SetCurrentPage(int index);

Q_SIGNALS:
    void pageChosen(int index);
};
