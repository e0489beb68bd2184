// The main window's quality-control commands: the control trend tab and the warning after a calculation.
#include "app/MainWindow.h"

#include "app/ControlTrendRecords.h"
#include "experiment/ExperimentRecord.h"
#include "qc/ControlTrend.h"
#include "qc/ControlTrendView.h"
#include "records/RecordKeeper.h"
#include "report/ReportPreviewWindow.h"

ControlTrendView* MainWindow::ControlTrend() const
{
    return m_trend;
}

// The trend view is created on first use and reused afterwards; each call replaces its source with
// a closure over this product, kit and lot.
void MainWindow::ShowControlTrend(const QString& productCode, const QString& kitName, const QString& kitLot)
{
    if (!m_trend)
        m_trend = new ControlTrendView(m_services);
    const QString subject = QStringList{productCode, kitName, kitLot}.join(QStringLiteral(" / "));
    m_trend->SetSource(
        [this, productCode, kitName, kitLot](bool allLots) {
            RecordKeeper& keeper = m_session->Keeper();
            RecordStore* store = keeper.Store();
            if (!store)
                return QVector<ControlRun>();
            // When the view asks for all lots, an empty lot is passed to RecordedControlRuns;
            // otherwise the kit lot given to ShowControlTrend is used.
            const auto runs = RecordedControlRuns(*store, productCode, kitName, allLots ? QString() : kitLot);
            // A failed query is reported through the keeper, and the view then gets an empty run
            // list.
            if (!runs)
                keeper.ShowStoreFailure(store->LastError());
            return runs.value_or(QVector<ControlRun>());
        },
        subject);
    ShowInWorkspace(m_trend, QStringLiteral("质控趋势"));
}

void MainWindow::ShowControlWarning()
{
    // The warning is placed on the report preview, so there is nothing to do before a preview
    // exists.
    if (!m_preview)
        return;
    const ExperimentRecord& record = m_session->Record();
    // Only an open store: a database that is down was reported when the plate was recorded just before.
    RecordStore* store = m_session->Keeper().OpenStore();
    // The warning text is built around the record's order id, so a record without one gets no
    // warning.
    if (!store || record.OrderId().isEmpty())
        return;
    const auto runs =
        RecordedControlRuns(*store, record.Text(ExperimentRecord::ProductCode), record.Text(ExperimentRecord::KitName),
                            record.Text(ExperimentRecord::KitLotNo));
    // A failed query here leaves the preview without a warning and reports nothing.
    if (runs)
        m_preview->ShowControlWarning(RunWarningText(*runs, record.OrderId()));
}
