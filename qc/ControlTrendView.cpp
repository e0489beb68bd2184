/*
 * Widget that shows one control trend and lets the user set targets and export it. Runs come
 * either as a fixed list (SetRuns) or from a source callback that is asked again with the all-lots
 * switch (SetSource, SetAllLots, Refresh). Rebuild turns m_runs, the chosen series and any target
 * for that series into m_trend, then redraws the chart, the limits line and the violations table
 * from it. Every change of series, lots, targets or language ends in Rebuild, so the parts never
 * show different trends. The exports draw m_trend with the current title.
 */
#include "qc/ControlTrendView.h"

#include "base/AppFolders.h"
#include "base/NumberFormat.h"
#include "base/UiServices.h"
#include "lang/Language.h"
#include "qc/ControlTrendChart.h"
#include "qc/TrendChartModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Order of the series in the combo box.
const ControlSeries kSeries[] = {ControlSeries::Positive, ControlSeries::Negative, ControlSeries::Difference};

// An unlisted value gives an empty caption.
QString SeriesCaption(ControlSeries series)
{
    switch (series) {
    case ControlSeries::Positive:
        return Translate(QStringLiteral("阳性对照 P"));
    case ControlSeries::Negative:
        return Translate(QStringLiteral("阴性对照 N"));
    case ControlSeries::Difference:
        return Translate(QStringLiteral("差值 P-N"));
    }
    return {};
}

// OD values are shown with four decimals.
QString OdText(double value)
{
    return QString::number(value, 'f', 4);
}

} // namespace

ControlTrendView::ControlTrendView(UiServices& services, QWidget* parent) : QWidget(parent), m_services(services)
{
    // RetranslateUi labels the widgets and calls Rebuild, which needs all of them, so the controls
    // are built first.
    BuildControls();
    RetranslateUi();
}

void ControlTrendView::BuildControls()
{
    m_seriesBox = new QComboBox(this);
    // Items carry the series as int data with empty text; RetranslateUi fills the captions.
    for (ControlSeries series : kSeries)
        m_seriesBox->addItem(QString(), static_cast<int>(series));
    // activated fires only on user choice, not on setCurrentIndex in SetSeries, so the two do not
    // call each other.
    connect(m_seriesBox, &QComboBox::activated, this,
            [this](int index) { SetSeries(static_cast<ControlSeries>(m_seriesBox->itemData(index).toInt())); });

    m_allLotsBox = new QCheckBox(this);
    // Hidden until SetSource gives a source that can be asked for all lots.
    m_allLotsBox->hide();
    connect(m_allLotsBox, &QCheckBox::toggled, this, &ControlTrendView::SetAllLots);

    m_meanLabel = new QLabel(this);
    m_meanEdit = new QLineEdit(this);
    m_sdLabel = new QLabel(this);
    m_sdEdit = new QLineEdit(this);
    for (QLineEdit* edit : {m_meanEdit, m_sdEdit})
        edit->setMaximumWidth(90);
    m_applyButton = new QPushButton(this);
    // The edit texts are read at click time.
    connect(m_applyButton, &QPushButton::clicked, this, [this] { ApplyTargets(m_meanEdit->text(), m_sdEdit->text()); });
    m_pdfButton = new QPushButton(this);
    connect(m_pdfButton, &QPushButton::clicked, this, &ControlTrendView::ExportPdf);
    m_pngButton = new QPushButton(this);
    connect(m_pngButton, &QPushButton::clicked, this, &ControlTrendView::ExportPng);

    auto* bar = new QHBoxLayout();
    bar->addWidget(m_seriesBox);
    bar->addWidget(m_allLotsBox);
    bar->addSpacing(16);
    bar->addWidget(m_meanLabel);
    bar->addWidget(m_meanEdit);
    bar->addWidget(m_sdLabel);
    bar->addWidget(m_sdEdit);
    bar->addWidget(m_applyButton);
    bar->addStretch();
    bar->addWidget(m_pdfButton);
    bar->addWidget(m_pngButton);

    m_limitsLabel = new QLabel(this);
    QString chartError;
    // When the module is missing, m_charts stays null and the chart place is a label with the
    // reason.
    m_charts = TrendCharts(&chartError);
    if (m_charts) {
        m_chartView = m_charts->createView(this);
    } else {
        // The table and the limits still work; the place of the chart says why it is missing.
        auto* missing = new QLabel(chartError, this);
        missing->setAlignment(Qt::AlignCenter);
        missing->setWordWrap(true);
        m_chartView = missing;
    }
    m_violationsLabel = new QLabel(this);
    // Six columns, matching the cells in FillViolations and the header labels in RetranslateUi.
    m_violations = new QTableWidget(0, 6, this);
    m_violations->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_violations->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_violations->verticalHeader()->hide();
    m_violations->horizontalHeader()->setStretchLastSection(true);

    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(m_violationsLabel);
    lowerLayout->addWidget(m_violations);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_chartView);
    splitter->addWidget(lower);
    // The chart gets three parts of any extra height to the table's one.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_limitsLabel);
    layout->addWidget(splitter, 1);
}

void ControlTrendView::SetRuns(const QVector<ControlRun>& runs, const QString& subject)
{
    // The source is dropped so a later Refresh rebuilds these runs instead of asking an old
    // source.
    m_source = nullptr;
    m_allLotsBox->hide();
    m_runs = runs;
    m_subject = subject;
    Rebuild();
}

void ControlTrendView::SetSource(RunSource source, const QString& subject)
{
    m_source = std::move(source);
    // The subject is set before Refresh so the new chart's title includes it.
    m_subject = subject;
    m_allLotsBox->show();
    Refresh();
}

void ControlTrendView::SetAllLots(bool allLots)
{
    m_allLots = allLots;
    // Blocked so setting the box from code does not emit toggled and call SetAllLots again.
    const QSignalBlocker quiet(m_allLotsBox);
    m_allLotsBox->setChecked(allLots);
    Refresh();
}

void ControlTrendView::Refresh()
{
    // Without a source, Refresh only rebuilds from the stored runs.
    if (m_source)
        m_runs = m_source(m_allLots);
    Rebuild();
}

void ControlTrendView::SetSeries(ControlSeries series)
{
    m_series = series;
    // Keeps the combo in step when called from code; the edits then show that series' stored
    // target, or nothing.
    m_seriesBox->setCurrentIndex(m_seriesBox->findData(static_cast<int>(series)));
    const auto target = m_targets.constFind(static_cast<int>(series));
    m_meanEdit->setText(target != m_targets.constEnd() ? QString::number(target->mean) : QString());
    m_sdEdit->setText(target != m_targets.constEnd() ? QString::number(target->sd) : QString());
    Rebuild();
}

// True only for a non-empty list whose runs share one lot: runs of lots A, A give true; A, B or no
// runs give false.
bool ControlTrendView::SingleLot() const
{
    for (const ControlRun& run : m_runs) {
        if (run.lot != m_runs.first().lot)
            return false;
    }
    return !m_runs.isEmpty();
}

QString ControlTrendView::ChartTitle() const
{
    QString title = Translate(QStringLiteral("质控趋势")) + QStringLiteral(" - ") + SeriesCaption(m_series);
    if (!m_subject.isEmpty())
        title += QStringLiteral(" - ") + m_subject;
    return title;
}

void ControlTrendView::Rebuild()
{
    ControlTargets targets;
    const auto target = m_targets.constFind(static_cast<int>(m_series));
    // A target reaches BuildControlTrend only for a single lot, keyed by that lot; several lots
    // always take their own baselines.
    if (target != m_targets.constEnd() && SingleLot())
        targets.insert(m_runs.first().lot, *target);
    m_trend = BuildControlTrend(m_runs, m_series, targets);

    // A fresh chart is made on every rebuild and handed to the module's view.
    if (m_charts)
        m_charts->showChart(m_chartView, CreateControlTrendChart(m_trend, ChartTitle()));
    // Targets can be edited only while the runs are of one lot.
    for (QWidget* w : std::initializer_list<QWidget*>{m_meanEdit, m_sdEdit, m_applyButton})
        w->setEnabled(SingleLot());
    ShowLimitsText();
    FillViolations();
}

void ControlTrendView::ShowLimitsText()
{
    QStringList parts;
    for (const LotTrend& lot : m_trend.lots) {
        QString text = lot.lot + QStringLiteral(": ");
        // A lot without limits gets a "too few valid runs" text instead of numbers.
        if (!lot.limits) {
            text += Translate(QStringLiteral("数据不足，无法计算控制限"));
        } else {
            text += Translate(QStringLiteral("均值")) + QLatin1Char(' ') + OdText(lot.limits->mean) +
                    QStringLiteral(", SD ") + OdText(lot.limits->sd) + QStringLiteral(" (");
            // Names where the limits come from: target values or the count of baseline runs.
            if (lot.limits->fromTarget)
                text += Translate(QStringLiteral("目标值"));
            else
                text += Translate(QStringLiteral("前%1次有效实验")).arg(lot.limits->baselineRuns);
            if (lot.limits->IsProvisional())
                text += Translate(QStringLiteral("，暂定"));
            text += QLatin1Char(')');
        }
        parts << text;
    }
    m_limitsLabel->setText(parts.join(QStringLiteral("; ")));
}

void ControlTrendView::FillViolations()
{
    // Rows are sized first; setItem then replaces any item left in a row from the previous fill.
    m_violations->setRowCount(static_cast<int>(m_trend.violations.size()));
    for (int row = 0; row < m_trend.violations.size(); ++row) {
        const TrendViolation& violation = m_trend.violations.at(row);
        // Each violation leads through its point to the run that supplies date, order ID and lot.
        const TrendPoint& point = m_trend.points.at(violation.point);
        const ControlRun& run = m_trend.runs.at(point.run);
        const QStringList cells = {run.date.toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                                   run.orderId,
                                   run.lot,
                                   ControlSeriesName(m_trend.series),
                                   WestgardRuleName(violation.rule),
                                   OdText(point.value)};
        for (int column = 0; column < cells.size(); ++column)
            m_violations->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    // Dates and order IDs are read whole, never cut.
    m_violations->resizeColumnsToContents();
    // The heading shows the number of violations.
    m_violationsLabel->setText(Translate(QStringLiteral("违反规则")) + QStringLiteral(" (") +
                               QString::number(m_trend.violations.size()) + QLatin1Char(')'));
}

void ControlTrendView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
    QWidget::changeEvent(event);
}

void ControlTrendView::RetranslateUi()
{
    // Captions come from each item's data, so they do not depend on the order of kSeries.
    for (int i = 0; i < m_seriesBox->count(); ++i)
        m_seriesBox->setItemText(i, SeriesCaption(static_cast<ControlSeries>(m_seriesBox->itemData(i).toInt())));
    m_allLotsBox->setText(Translate(QStringLiteral("该试剂盒所有批号")));
    m_meanLabel->setText(Translate(QStringLiteral("目标均值：")));
    m_sdLabel->setText(Translate(QStringLiteral("目标SD：")));
    m_applyButton->setText(Translate(QStringLiteral("应用目标值")));
    m_applyButton->setToolTip(Translate(QStringLiteral("目标值留空则用前20次有效实验计算控制限")));
    m_pdfButton->setText(Translate(QStringLiteral("导出PDF")));
    m_pngButton->setText(Translate(QStringLiteral("导出PNG")));
    m_violations->setHorizontalHeaderLabels({Translate(QStringLiteral("检测日期")),
                                             Translate(QStringLiteral("实验单号")),
                                             Translate(QStringLiteral("试剂盒批号")), Translate(QStringLiteral("对照")),
                                             Translate(QStringLiteral("规则")), Translate(QStringLiteral("值"))});
    // Rebuilt so the chart title and the limits text take the new language.
    Rebuild();
}

void ControlTrendView::ApplyTargets(const QString& meanText, const QString& sdText)
{
    const int key = static_cast<int>(m_series);
    // Only when both texts are blank is the target of this series cleared.
    if (meanText.trimmed().isEmpty() && sdText.trimmed().isEmpty()) {
        m_targets.remove(key);
        Rebuild();
        return;
    }
    const std::optional<double> mean = ParseDecimal(meanText);
    const std::optional<double> sd = ParseDecimal(sdText);
    // Limits come only from two parsed numbers that TargetLimits accepts; otherwise a message is
    // shown and the stored targets stay as they were.
    const std::optional<ControlLimits> limits = mean && sd ? TargetLimits(*mean, *sd) : std::nullopt;
    if (!limits) {
        m_services.ShowMessage(Translate(QStringLiteral("目标均值和SD须为数字，且SD大于0")));
        return;
    }
    // Stored by series, not by lot: the target applies to whichever single lot is shown later.
    m_targets.insert(key, *limits);
    Rebuild();
}

QString ControlTrendView::ExportPath(const QString& filter, const QString& extension)
{
    FileDialogRequest request;
    request.filter = filter;
    request.defaultExt = extension;
    request.initialDir = ExportFolder();
    // The suggested file name combines the translated title with the subject.
    request.fileName = SafeFileName(Translate(QStringLiteral("质控趋势")) + QLatin1Char('-') + m_subject);
    return m_services.SaveFileName(request);
}

void ControlTrendView::ExportPdf()
{
    const QString path = ExportPath(Translate(QStringLiteral("PDF文件 (*.pdf)")), QStringLiteral("pdf"));
    QString error;
    // An empty path ends the command without export or message.
    if (!path.isEmpty() && !ExportControlTrendPdf(m_trend, ChartTitle(), path, &error))
        m_services.ShowMessage(Translate(QStringLiteral("无法导出文件“%1”。\n%2")).arg(path, error));
}

void ControlTrendView::ExportPng()
{
    const QString path = ExportPath(Translate(QStringLiteral("PNG图片 (*.png)")), QStringLiteral("png"));
    QString error;
    if (!path.isEmpty() && !ExportControlTrendPng(m_trend, ChartTitle(), path, &error))
        m_services.ShowMessage(Translate(QStringLiteral("无法导出文件“%1”。\n%2")).arg(path, error));
}
