#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class RecordKeeper;
class RecordListModel;
class RecordSortModel;
class UiServices;

// The Experiment Records window, shown in a workspace tab: a date range (of the test or the recording day), a search
// text and a state (draft, reviewed, released, amended) select recorded experiments, listed a page at a time with
// their counts, validity and state above a totals row; the totals also stay in sight in a footer under the list.
// "审核签发" signs the selected experiment, which stays selected; "历史记录" shows its audit trail under the list,
// which then follows the selection. A double-click asks the
// main window to open the experiment; "新做实验" asks for a new one. Deleting only marks the records deleted. Records
// are loaded from folders of experiment files and exported as CSV or .xlsx. The window reads and writes through the
// keeper; every message and question goes through the services.
class RecordsWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(RecordsWindow)

public:
    enum class ExportFormat { Csv, Xlsx };

    RecordsWindow(RecordKeeper& records, UiServices& services, QWidget* parent = nullptr);
    ~RecordsWindow() override;

    // Lists the experiments of the date range and search text.
    void Query();
    // Lists just these experiments, whatever their dates (the sections of one file, for example).
    void ShowOnly(const QStringList& orderIds);
    // Asks "确定删除所选实验记录吗？" and marks the selected records deleted.
    void DeleteSelected();
    // Signs the first selected experiment after asking for the meaning (and on a server the password).
    void SignSelected();
    // Shows the audit trail of the first selected experiment under the list: who, when, what, why, what changed.
    void ShowHistory();
    // Asks for the control trend of the first selected experiment's kit and lot.
    void RequestControlTrend();
    // Asks for a folder and records every experiment file below it, then shows what happened.
    void ImportFolder();
    // Asks for a file name and writes the sample rows of the selected records.
    void ExportSelected(ExportFormat format);

    QStringList SelectedOrderIds() const;
    // The same; when nothing is selected, tells the user to select first and gives none.
    QStringList SelectedOrderIdsOrSay();
    // The order ID shown in a row of the table as sorted; empty on the totals row.
    QString OrderIdInRow(int row) const;

    RecordListModel* Model() const { return m_model; }

Q_SIGNALS:
    void openRequested(const QString& orderId);
    void newExperimentRequested();
    // The control trend of the selected experiment's kit and lot.
    void controlTrendRequested(const QString& productCode, const QString& kitName, const QString& kitLot);
    // The experiment was signed here.
    void experimentSigned(const QString& orderId);

protected:
    void changeEvent(QEvent* event) override;

private:
    void RetranslateUi();
    void BuildControls();
    void Refresh();
    // After a list of given experiments: the date fields show the span of their test dates.
    void ShowDatesOfList();
    void OpenRow(const QModelIndex& index);
    void ShowTotals();
    void ShowHistoryOf(const QString& orderId);
    // While the history is open it shows the selected experiment's, or nothing when none is selected.
    void FollowSelectionInHistory();
    void SelectOrderId(const QString& orderId);
    void Run(void (RecordsWindow::*command)());

    RecordKeeper& m_records;
    UiServices& m_services;
    QStringList m_onlyOrderIds;

    // Tests find the widgets by the object names BuildControls gives them.
    QLabel* m_dateLabel = nullptr;
    QDateEdit* m_from = nullptr;
    QLabel* m_toLabel = nullptr;
    QDateEdit* m_to = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_query = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_exportCsv = nullptr;
    QPushButton* m_exportXlsx = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_trend = nullptr;
    QPushButton* m_sign = nullptr;
    QPushButton* m_history = nullptr;
    QLabel* m_stateLabel = nullptr;
    QComboBox* m_stateFilter = nullptr;
    QTableView* m_table = nullptr;
    QTableWidget* m_historyTable = nullptr;
    QLabel* m_totals = nullptr;
    RecordListModel* m_model = nullptr;
    RecordSortModel* m_sorted = nullptr;
};
