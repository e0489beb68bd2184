#pragma once

#include "qc/ControlTrend.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class UiServices;
struct TrendChartFunctions;

// The control trend of one kit's recorded plates: the Levey-Jennings chart of the chosen control series, the
// limits in use, optional target values, the list of rule violations, and the PDF and PNG export. Fed with plain
// runs, so it does not care where they were recorded. Target values apply when the runs are of one lot; they are
// kept per control series for as long as the view lives.
class ControlTrendView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(ControlTrendView)

public:
    explicit ControlTrendView(UiServices& services, QWidget* parent = nullptr);

    // Where the runs come from: the lot in view, or every lot of its kit. Called again when the user widens or
    // narrows the view and on Refresh.
    using RunSource = std::function<QVector<ControlRun>(bool allLots)>;

    // Shows the runs (any order); `subject` names kit and lot in the chart title ("ABC-01 / Lot 2405"). The
    // all-lots switch is hidden: there is no source to ask.
    void SetRuns(const QVector<ControlRun>& runs, const QString& subject);
    // Reads the runs from the source, the lot first; the all-lots switch is shown.
    void SetSource(RunSource source, const QString& subject);
    void SetAllLots(bool allLots);
    void Refresh();
    void SetSeries(ControlSeries series);

    const ControlTrend& Trend() const { return m_trend; }
    QString ChartTitle() const;

    // The export commands, with a save dialog each.
    void ExportPdf();
    void ExportPng();

    // Target values for the current series; empty texts clear them. A bad pair shows a message and changes nothing.
    void ApplyTargets(const QString& meanText, const QString& sdText);

protected:
    void changeEvent(QEvent* event) override;

private:
    // Re-labels every control and rebuilds the chart in the current language.
    void RetranslateUi();
    void BuildControls();
    void Rebuild();
    void FillViolations();
    void ShowLimitsText();
    bool SingleLot() const;
    QString ExportPath(const QString& filter, const QString& extension);

    UiServices& m_services;
    RunSource m_source;
    bool m_allLots = false;
    QVector<ControlRun> m_runs;
    QString m_subject;
    ControlSeries m_series = ControlSeries::Positive;
    QHash<int, ControlLimits> m_targets; // by series
    ControlTrend m_trend;

    QComboBox* m_seriesBox = nullptr;
    QCheckBox* m_allLotsBox = nullptr;
    QLabel* m_meanLabel = nullptr;
    QLineEdit* m_meanEdit = nullptr;
    QLabel* m_sdLabel = nullptr;
    QLineEdit* m_sdEdit = nullptr;
    QPushButton* m_applyButton = nullptr;
    QPushButton* m_pdfButton = nullptr;
    QPushButton* m_pngButton = nullptr;
    QLabel* m_limitsLabel = nullptr;
    const TrendChartFunctions* m_charts = nullptr;
    QWidget* m_chartView = nullptr; // the chart module's view, or the reason it is missing
    QLabel* m_violationsLabel = nullptr;
    QTableWidget* m_violations = nullptr;
};
