/*
 * Lists recorded experiments and lets the user act on the ones selected: query, sign, view the
 * audit trail, delete, import, export, and ask for the control trend. BuildControls creates and
 * lays out every widget and wires each button, mostly through Run, so each command goes through
 * RunCommand with the services. Refresh is the single path that reloads the list. It builds a
 * query from either the date range and search text or a fixed list of order IDs, loads the signed
 * states from the audit trail, then loads the model behind a sort proxy. Any method that changes
 * the store calls Refresh afterwards. Table rows are sorted-proxy rows, so each lookup maps them
 * back to model rows before reading an order ID.
 */
#include "records/RecordsWindow.h"

#include "base/AppFolders.h"
#include "base/Clock.h"
#include "base/CommandRunner.h"
#include "base/UiServices.h"
#include "lang/Language.h"
#include "records/AuditTrail.h"
#include "records/RecordExport.h"
#include "records/RecordImport.h"
#include "records/RecordKeeper.h"
#include "records/RecordListModel.h"
#include "records/SignOffCommands.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// Shared by both date pickers so the range fields read the same way.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// The import summary lists this many unreadable files at most; the rest are counted.
constexpr int kListedProblems = 15;
// A month back from today is what the list shows when it opens.
constexpr int kDaysShown = 31;

// Creates a date edit under the given parent, with a calendar popup and the shared date format.
QDateEdit* DatePicker(QWidget* parent, const QDate& date)
{
    auto* picker = new QDateEdit(date, parent);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(kDateFormat);
    return picker;
}

// Builds the message shown after a folder import. With 20 unreadable files, the first line counts
// all 20, 15 lines list the first 15 files with their reasons, and a final "…" marks that more
// exist.
QString ImportSummaryText(const ImportSummary& summary)
{
    QString text = Translate(u"载入完成：新增%1个实验，%2个已存在，%3处无法读取。")
                       .arg(summary.imported)
                       .arg(summary.alreadyPresent)
                       .arg(summary.problems.size());
    // Both bounds are checked, so a summary with fewer problems than the limit lists them all and
    // adds no ellipsis.
    for (int i = 0; i < summary.problems.size() && i < kListedProblems; ++i) {
        const ImportProblem& problem = summary.problems.at(i);
        text += QStringLiteral("\n%1: %2").arg(QDir::toNativeSeparators(problem.file), problem.reason);
    }
    if (summary.problems.size() > kListedProblems)
        text += QStringLiteral("\n…");
    return text;
}

} // namespace

// The order matters: the widgets must exist before RetranslateUi gives them text, and Query reads
// the initial date range that BuildControls sets.
RecordsWindow::RecordsWindow(RecordKeeper& records, UiServices& services, QWidget* parent)
    : QWidget(parent), m_records(records), m_services(services)
{
    setObjectName(QStringLiteral("RecordsWindow"));
    BuildControls();
    RetranslateUi();
    Query();
}

RecordsWindow::~RecordsWindow() = default;

void RecordsWindow::BuildControls()
{
    // The range opens at kDaysShown days before today and ends at today, both taken from Clock
    // rather than the system date.
    const QDate today = Clock::Now().date();
    m_dateLabel = new QLabel(this);
    m_from = DatePicker(this, today.addDays(-kDaysShown));
    m_toLabel = new QLabel(this);
    m_to = DatePicker(this, today);
    m_search = new QLineEdit(this);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(200);
    m_query = new QPushButton(this);
    m_query->setDefault(true);
    m_new = new QPushButton(this);
    m_import = new QPushButton(this);
    m_exportCsv = new QPushButton(this);
    m_exportXlsx = new QPushButton(this);
    m_delete = new QPushButton(this);
    m_trend = new QPushButton(this);
    m_sign = new QPushButton(this);
    m_history = new QPushButton(this);
    m_stateLabel = new QLabel(this);
    m_stateFilter = new QComboBox(this);
    // Five entries carry data from -1 to 3. Entry 0 (-1) means every state, and entry i carries
    // ExperimentState i-1. RetranslateUi names them with the same i-1, and Refresh filters only
    // when the data is 0 or more.
    for (int i = 0; i < 5; ++i)
        m_stateFilter->addItem(QString(), i - 1); // -1: every state, else an ExperimentState
    // Six columns, matching the six cells filled in ShowHistoryOf and the six header labels set in
    // RetranslateUi.
    m_historyTable = new QTableWidget(0, 6, this);
    m_historyTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_historyTable->verticalHeader()->setVisible(false);
    m_historyTable->horizontalHeader()->setStretchLastSection(true);
    // Stays hidden until ShowHistoryOf fills it. Its visibility is what makes a selection change
    // refresh the history.
    m_historyTable->hide();

    m_model = new RecordListModel(this);
    // The view shows the sort proxy, never the model directly. Every row the view gives must go
    // through mapToSource before it is used with m_model.
    m_sorted = new RecordSortModel(this);
    m_sorted->setSourceModel(m_model);
    m_table = new QTableView(this);
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    // The list opens with the newest test dates first.
    m_table->sortByColumn(RecordListModel::TestDateColumn, Qt::DescendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStretchLastSection(true);

    const std::pair<QWidget*, const char*> names[] = {
        {m_dateLabel, "dateLabel"},
        {m_from, "fromDate"},
        {m_to, "toDate"},
        {m_search, "searchEdit"},
        {m_query, "queryButton"},
        {m_new, "newButton"},
        {m_import, "importButton"},
        {m_exportCsv, "exportCsvButton"},
        {m_exportXlsx, "exportXlsxButton"},
        {m_delete, "deleteButton"},
        {m_trend, "trendButton"},
        {m_sign, "signButton"},
        {m_history, "historyButton"},
        {m_stateFilter, "stateFilter"},
        {m_table, "recordTable"},
        {m_historyTable, "historyTable"},
    };
    // Object names are set in a loop from the pairs table, so adding a widget here keeps the names
    // tests rely on in one place.
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));

    // What to list on one line, what to do with it on the next: both fit a window 1366 pixels wide uncut.
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_dateLabel);
    bar->addWidget(m_from);
    bar->addWidget(m_toLabel);
    bar->addWidget(m_to);
    bar->addSpacing(12);
    bar->addWidget(m_search, 1);
    bar->addWidget(m_stateLabel);
    bar->addWidget(m_stateFilter);
    bar->addWidget(m_query);
    auto* commands = new QHBoxLayout;
    for (QPushButton* button : {m_new, m_import, m_exportCsv, m_exportXlsx, m_trend, m_sign, m_history, m_delete})
        commands->addWidget(button);
    commands->addStretch(1);
    // The totals stay in sight below the list, however long it is.
    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("totalsFooter"));
    // The table and the totals share one splitter pane, so dragging the splitter never pushes the
    // totals out of view.
    auto* listAndTotals = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listAndTotals);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_table, 1);
    listLayout->addWidget(m_totals);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(listAndTotals);
    split->addWidget(m_historyTable);
    // The list pane takes three parts of extra height for every one part given to the history
    // pane.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(commands);
    layout->addWidget(split, 1);

    // The button and pressing Enter in the search field both run Query, which drops any ShowOnly
    // list and searches by dates and text again.
    connect(m_query, &QPushButton::clicked, this, [this] { Run(&RecordsWindow::Query); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { Run(&RecordsWindow::Query); });
    // Forwarded straight to the signal, with no RunCommand, since this window does no work for it.
    connect(m_new, &QPushButton::clicked, this, &RecordsWindow::newExperimentRequested);
    connect(m_import, &QPushButton::clicked, this, [this] { Run(&RecordsWindow::ImportFolder); });
    connect(m_exportCsv, &QPushButton::clicked, this,
            [this] { RunCommand(m_services, [this] { ExportSelected(ExportFormat::Csv); }); });
    connect(m_exportXlsx, &QPushButton::clicked, this,
            [this] { RunCommand(m_services, [this] { ExportSelected(ExportFormat::Xlsx); }); });
    connect(m_delete, &QPushButton::clicked, this, [this] { Run(&RecordsWindow::DeleteSelected); });
    connect(m_trend, &QPushButton::clicked, this, [this] { Run(&RecordsWindow::RequestControlTrend); });
    connect(m_sign, &QPushButton::clicked, this, [this] { Run(&RecordsWindow::SignSelected); });
    connect(m_history, &QPushButton::clicked, this, [this] { Run(&RecordsWindow::ShowHistory); });
    // Connected to activated, so only a user's choice reloads. This calls Refresh rather than
    // Query, so the state filter narrows a ShowOnly list instead of discarding it.
    connect(m_stateFilter, &QComboBox::activated, this, [this] { Run(&RecordsWindow::Refresh); });
    connect(m_table, &QTableView::doubleClicked, this, &RecordsWindow::OpenRow);
    // An open history always belongs to the experiment selected.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Updates the history only while it is shown. A closed history is not loaded on every
        // selection change.
        if (m_historyTable->isVisible())
            Run(&RecordsWindow::FollowSelectionInHistory);
    });
    // Page-fetch failures the model hits after the first page are reported here, outside any
    // command run by a button.
    connect(m_model, &RecordListModel::fetchFailed, this, [this](const QString& reason) {
        RunCommand(m_services, [this, &reason] { m_records.ShowStoreFailure(reason); });
    });
}

// Wraps a parameterless member function so it runs through RunCommand with this window's services.
void RecordsWindow::Run(void (RecordsWindow::*command)())
{
    RunCommand(m_services, [this, command] { (this->*command)(); });
}

void RecordsWindow::changeEvent(QEvent* event)
{
    // Retranslates before passing the event on, so the texts are current by the time the base
    // class handles the change.
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
    QWidget::changeEvent(event);
}

void RecordsWindow::RetranslateUi()
{
    // A saved experiment may give any day as its test date: the range lists what was tested or recorded in it, so
    // what was just saved is always found, and the label says so.
    m_dateLabel->setText(Translate(u"检测或记录日期："));
    m_dateLabel->setToolTip(Translate(u"列出检测日期或记录日期在此范围内的实验"));
    m_toLabel->setText(Translate(u"至"));
    m_from->setToolTip(Translate(u"选择实验记录的起始日期"));
    m_to->setToolTip(Translate(u"选择实验记录的结束日期"));
    m_search->setPlaceholderText(Translate(u"查询记录"));
    m_query->setText(Translate(u"点击查询"));
    m_new->setText(Translate(u"新做实验"));
    m_import->setText(Translate(u"载入记录"));
    m_exportCsv->setText(Translate(u"导出CSV"));
    m_exportXlsx->setText(Translate(u"导出Excel"));
    m_delete->setText(Translate(u"删除"));
    m_trend->setText(Translate(u"质控趋势"));
    m_trend->setToolTip(Translate(u"所选实验的试剂盒批号的质控趋势图"));
    m_table->setToolTip(Translate(u"双击可打开实验记录"));
    m_sign->setText(Translate(u"审核签发"));
    m_history->setText(Translate(u"历史记录"));
    m_stateLabel->setText(Translate(u"状态"));
    m_stateFilter->setItemText(0, Translate(u"全部"));
    // Entry i gets the text of ExperimentState i-1, the same mapping its item data uses.
    for (int i = 1; i < m_stateFilter->count(); ++i)
        m_stateFilter->setItemText(i, ExperimentStateText(static_cast<ExperimentState>(i - 1)));
    // The totals text is translated too, so it is rebuilt from the current model totals.
    ShowTotals();
    m_historyTable->setHorizontalHeaderLabels({Translate(u"时间"), Translate(u"操作"), Translate(u"用户"),
                                               Translate(u"版本"), Translate(u"原因"), Translate(u"更改")});
}

void RecordsWindow::Query()
{
    // Clearing the fixed list switches Refresh back to searching by dates and text.
    m_onlyOrderIds.clear();
    Refresh();
}

void RecordsWindow::ShowOnly(const QStringList& orderIds)
{
    // Refresh then lists only these IDs, and any state filter chosen still applies on top.
    m_onlyOrderIds = orderIds;
    Refresh();
}

void RecordsWindow::Refresh()
{
    RecordStore* store = m_records.Store();
    // With no store the list is left as it was and nothing is shown to the user.
    if (!store)
        return;
    RecordQuery query;
    if (m_onlyOrderIds.isEmpty()) {
        query.from = m_from->date();
        query.to = m_to->date();
        // Combined with from and to, this lets a record match the range by its recording day as
        // well as its test day.
        query.orRecorded = true;
        query.text = m_search->text();
    } else {
        query.orderIds = m_onlyOrderIds;
    }
    // Index 0 carries -1, so query.state stays unset and every state is listed.
    if (const int state = m_stateFilter->currentData().toInt(); state >= 0)
        query.state = static_cast<ExperimentState>(state);
    AuditTrail trail = store->Trail();
    std::optional<QHash<QString, ExperimentState>> states = trail.SignedStates();
    // If the signed states cannot be read, the model is not reloaded and the previous list stays
    // on screen.
    if (!states) {
        m_records.ShowStoreFailure(trail.LastError());
        return;
    }
    m_model->SetStates(std::move(*states));
    // The pages after the first are read through the keeper when the view asks, from whatever store is open then.
    const bool loaded = m_model->Load(query, [this]() -> RecordReader* {
        RecordStore* open = m_records.OpenStore();
        return open ? &open->Reader() : nullptr;
    });
    // When the sort proxy needs every row, all pages are read at once. If that read fails, it is
    // reported like a failed load.
    if (!loaded || (m_sorted->NeedsEveryRow() && !m_model->FetchAll())) {
        m_records.ShowStoreFailure(m_model->LastError());
        return;
    }
    // Each column as wide as what it shows, so an order ID is never cut beside a wide column.
    m_table->resizeColumnsToContents();
    ShowTotals();
    // Only a ShowOnly list resets the date fields. A normal query keeps the range the user typed.
    if (!m_onlyOrderIds.isEmpty())
        ShowDatesOfList();
}

void RecordsWindow::ShowTotals()
{
    const RecordTotals& totals = m_model->Totals();
    m_totals->setText(Translate(u"合计：%1个实验，%2个样本").arg(totals.experiments).arg(totals.samples));
}

void RecordsWindow::ShowDatesOfList()
{
    // The date fields span what the list shows, not a range it was not searched by.
    const RecordTotals& totals = m_model->Totals();
    // If either test day is invalid (for example, no experiment listed), the date fields keep
    // their values.
    if (!totals.firstTestDay.isValid() || !totals.lastTestDay.isValid())
        return;
    // Blocking the date edits' signals keeps the two setDate calls from emitting dateChanged while
    // the range is replaced.
    const QSignalBlocker blockFrom(m_from);
    const QSignalBlocker blockTo(m_to);
    m_from->setDate(totals.firstTestDay);
    m_to->setDate(totals.lastTestDay);
}

QStringList RecordsWindow::SelectedOrderIds() const
{
    QStringList ids;
    // selectedRows gives proxy indices, one per selected row. Each is mapped to a model row, and
    // rows whose order ID is empty are skipped.
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows()) {
        const QString id = m_model->OrderIdAt(m_sorted->mapToSource(index).row());
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

QStringList RecordsWindow::SelectedOrderIdsOrSay()
{
    const QStringList ids = SelectedOrderIds();
    if (ids.isEmpty())
        m_services.ShowMessage(Translate(u"请先选择实验记录"));
    return ids;
}

void RecordsWindow::SignSelected()
{
    const QStringList ids = SelectedOrderIdsOrSay();
    if (ids.isEmpty())
        return;
    RecordStore* store = m_records.Store();
    if (!store)
        return;
    // The confirmation label is the order ID followed by the kit name of each loaded summary with
    // that ID. If no summary is loaded, it is just the ID.
    QString experiment = ids.first();
    for (const ExperimentSummary& summary : m_model->Experiments()) {
        if (summary.facts.orderId == ids.first())
            experiment += QStringLiteral("  ") + summary.facts.kitName;
    }
    // Only a successful signing reloads the list, reselects the row and emits experimentSigned. A
    // refused or failed signing leaves the list as it was.
    if (SignWithServices(*store, ids.first(), experiment, m_services)) {
        Refresh();
        // The list was read again: the experiment just signed stays the one selected.
        SelectOrderId(ids.first());
        Q_EMIT experimentSigned(ids.first());
    }
    // Runs whether or not the signing succeeded, so an open history shows the latest trail of the
    // first selected ID.
    if (m_historyTable->isVisible())
        ShowHistoryOf(ids.first());
}

void RecordsWindow::SelectOrderId(const QString& orderId)
{
    // A linear search over the rows the proxy currently reports, in sorted order. The first match
    // is selected and scrolled into view; if none matches, the selection is left empty.
    for (int row = 0; row < m_sorted->rowCount(); ++row) {
        if (OrderIdInRow(row) == orderId) {
            m_table->selectRow(row);
            m_table->scrollTo(m_sorted->index(row, 0));
            return;
        }
    }
}

void RecordsWindow::FollowSelectionInHistory()
{
    const QStringList ids = SelectedOrderIds();
    // The table is emptied but kept visible, so it refills when something is selected again.
    if (ids.isEmpty())
        m_historyTable->setRowCount(0);
    else
        ShowHistoryOf(ids.first());
}

void RecordsWindow::ShowHistory()
{
    const QStringList ids = SelectedOrderIdsOrSay();
    if (!ids.isEmpty())
        ShowHistoryOf(ids.first());
}

void RecordsWindow::ShowHistoryOf(const QString& orderId)
{
    RecordStore* store = m_records.Store();
    // With no store the history table is left unchanged.
    if (!store)
        return;
    AuditTrail trail = store->Trail();
    const std::optional<QVector<HistoryItem>> history = trail.History(orderId);
    if (!history) {
        m_records.ShowStoreFailure(trail.LastError());
        return;
    }
    // Setting the row count to the history length drops any rows left from the previous experiment
    // before the cells are replaced.
    m_historyTable->setRowCount(static_cast<int>(history->size()));
    for (int row = 0; row < history->size(); ++row) {
        const HistoryItem& item = history->at(row);
        const AuditEntry& entry = item.entry;
        // Order matches the header labels: time in local time, kind, user, revision number,
        // reason, changes.
        const QString cells[] = {
            entry.RecordedAt().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            RevisionKindText(entry),
            entry.user.DisplayName(),
            QString::number(entry.revision),
            entry.reason,
            ChangesText(item.changes),
        };
        for (int column = 0; column < 6; ++column) {
            auto* cell = new QTableWidgetItem(cells[column]);
            // Each cell's full text is also its tooltip, so long reasons and change lists stay
            // readable when a column is narrow.
            cell->setToolTip(cells[column]);
            m_historyTable->setItem(row, column, cell);
        }
    }
    m_historyTable->resizeColumnsToContents();
    m_historyTable->show();
}

void RecordsWindow::RequestControlTrend()
{
    const QStringList ids = SelectedOrderIdsOrSay();
    if (ids.isEmpty())
        return;
    // The kit details come from the loaded summaries. If the first selected ID has no loaded
    // summary, no signal is emitted.
    for (const ExperimentSummary& summary : m_model->Experiments()) {
        if (summary.facts.orderId == ids.first()) {
            Q_EMIT controlTrendRequested(summary.facts.productCode, summary.facts.kitName, summary.facts.kitLot);
            return;
        }
    }
}

QString RecordsWindow::OrderIdInRow(int row) const
{
    // Row is a proxy row; it is mapped to the model row whose order ID is returned.
    return m_model->OrderIdAt(m_sorted->mapToSource(m_sorted->index(row, 0)).row());
}

void RecordsWindow::OpenRow(const QModelIndex& index)
{
    // The double-clicked index comes from the proxy. A row without an order ID opens nothing.
    const QString orderId = m_model->OrderIdAt(m_sorted->mapToSource(index).row());
    if (!orderId.isEmpty())
        Q_EMIT openRequested(orderId);
}

void RecordsWindow::DeleteSelected()
{
    const QStringList ids = SelectedOrderIdsOrSay();
    if (ids.isEmpty())
        return;
    // The question comes before the store is touched, so declining changes nothing.
    if (!m_services.AskYesNo(Translate(u"确定删除所选实验记录吗？")))
        return;
    RecordStore* store = m_records.Store();
    if (!store)
        return;
    // Failure is reported but the list is still reloaded, so it shows what the store now holds.
    if (!store->MarkDeleted(ids))
        m_records.ShowStoreFailure(store->LastError());
    Refresh();
}

void RecordsWindow::ImportFolder()
{
    FileDialogRequest request;
    request.title = Translate(u"载入记录");
    request.initialDir = ExportFolder();
    const QString folder = m_services.FolderName(request);
    if (folder.isEmpty())
        return;
    RecordStore* store = m_records.Store();
    if (!store)
        return;
    // The file list is gathered before the dialog is built, so the dialog's maximum equals the
    // number of files.
    const QStringList files = RecordImporter::ExperimentFiles(folder);
    // An empty cancel text means the dialog shows no cancel button.
    QProgressDialog progress(Translate(u"正在载入记录…"), QString(), 0, static_cast<int>(files.size()), this);
    progress.setWindowModality(Qt::WindowModal);
    // Imports that finish within 300 ms never show the dialog.
    progress.setMinimumDuration(300);
    const ImportSummary summary = RecordImporter(*store).ImportFiles(files, [&progress](int done, int) {
        progress.setValue(done);
        // The import runs on this thread, so events are processed to keep the window-modal dialog
        // painted. The callback returns whether the dialog has not been canceled.
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.reset();
    // A store failure is reported first, and the summary is still shown afterwards with the counts
    // reached.
    if (!summary.storeFailure.isEmpty())
        m_records.ShowStoreFailure(summary.storeFailure);
    m_services.ShowMessage(ImportSummaryText(summary));
    Refresh();
}

void RecordsWindow::ExportSelected(ExportFormat format)
{
    const QStringList ids = SelectedOrderIdsOrSay();
    if (ids.isEmpty())
        return;
    // The format picks the dialog title, filter, default extension and writer below.
    const bool csv = format == ExportFormat::Csv;
    FileDialogRequest request;
    request.title = csv ? Translate(u"导出CSV") : Translate(u"导出Excel");
    request.filter = csv ? QStringLiteral("CSV (*.csv)") : QStringLiteral("Excel (*.xlsx)");
    request.defaultExt = csv ? QStringLiteral("csv") : QStringLiteral("xlsx");
    request.initialDir = ExportFolder();
    // The suggested name is "records-" followed by today from Clock as yyyyMMdd, then the chosen
    // extension.
    request.fileName =
        QStringLiteral("records-%1.%2").arg(Clock::Now().toString(QStringLiteral("yyyyMMdd")), request.defaultExt);
    const QString path = m_services.SaveFileName(request);
    if (path.isEmpty())
        return;
    RecordStore* store = m_records.Store();
    if (!store)
        return;
    // The latest revision of each selected experiment is read with its sample rows. On failure
    // nothing is written.
    const std::optional<QVector<StoredExperiment>> experiments = store->LatestWithRows(ids);
    if (!experiments) {
        m_records.ShowStoreFailure(store->LastError());
        return;
    }
    QString error;
    // On failure the writer fills error, which is shown with the path in native separators.
    const bool written =
        csv ? ExportSampleRowsCsv(*experiments, path, &error) : ExportSampleRowsXlsx(*experiments, path, &error);
    if (written)
        m_services.ShowMessage(Translate(u"导出成功"));
    else
        m_services.ShowMessage(Translate(u"无法导出文件“%1”。\n%2").arg(QDir::toNativeSeparators(path), error));
}
