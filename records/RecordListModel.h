#pragma once

#include "records/AuditEntry.h"
#include "records/StoredExperiment.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSortFilterProxyModel>

#include <functional>

class RecordReader;

// The records list: one row per experiment (its latest revision) and a last row with the totals ("合计" with the
// number of experiments, and the samples of all). Headers and texts are looked up in the current language each time
// they are shown; the QEvent::LanguageChange that the window owning the model passes down to its children tells the
// views to ask again.
//
// The rows come from the database a page at a time, newest test date first: the first page when the list is loaded,
// the next ones as a view scrolls to the end (canFetchMore and fetchMore), so a month of thirty thousand experiments
// opens as fast as one of three hundred. The totals row counts the whole list from the start.
class RecordListModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY(RecordListModel)

public:
    enum Column {
        OrderIdColumn,
        TestDateColumn,
        ProductCodeColumn,
        KitNameColumn,
        KitLotColumn,
        TesterColumn,
        ReviewerColumn,
        SampleCountColumn,
        SampleRepeatsColumn,
        PositiveRepeatsColumn,
        NegativeRepeatsColumn,
        BlankRepeatsColumn,
        ValidityColumn,
        StateColumn,
        ColumnCount
    };
    // The value a column sorts by: numbers for counts, the date-time for the test date.
    static constexpr int SortRole = Qt::UserRole;
    // True on the totals row.
    static constexpr int TotalRole = Qt::UserRole + 1;

    // Rows read at a time.
    static constexpr int kPageSize = 200;
    // The reader the pages come from when they are asked for, or nullptr when the database is gone meanwhile.
    using ReaderSource = std::function<RecordReader*()>;

    explicit RecordListModel(QObject* parent = nullptr);

    // The states of the experiments that were ever signed (the others are drafts); set before the experiments.
    void SetStates(QHash<QString, ExperimentState> states) { m_states = std::move(states); }
    ExperimentState StateOf(const QString& orderId) const { return m_states.value(orderId, ExperimentState::Draft); }
    // Lists the experiments the query selects (its page fields are the model's own): the totals and the first page
    // now, the rest from the same source when asked for. False, with the list empty and the reason in LastError(),
    // when the database could not be read.
    bool Load(const RecordQuery& query, ReaderSource source);
    // Reads every page not read yet (for an order the database does not give); false after a failure.
    bool FetchAll();
    // The experiments read so far, in the order of the list.
    const QVector<ExperimentSummary>& Experiments() const { return m_experiments; }
    const RecordTotals& Totals() const { return m_totals; }
    QString LastError() const { return m_lastError; }
    // The order ID of a row of this model; empty on the totals row.
    QString OrderIdAt(int row) const;

    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // A page asked for by a view could not be read; the list stays as it was and asks no more.
    void fetchFailed(const QString& reason);

protected:
    bool event(QEvent* event) override;

private:
    // Reads the next page and adds its rows; false with LastError() set when it could not be read.
    bool FetchPage();
    QVariant Text(const ExperimentSummary& summary, int column) const;
    QVariant TotalText(int column) const;

    RecordQuery m_query;
    ReaderSource m_source;
    bool m_complete = true;
    QString m_lastError;
    QVector<ExperimentSummary> m_experiments;
    QHash<QString, ExperimentState> m_states;
    RecordTotals m_totals;
};

// Sorts the records list by any column while the totals row stays last. The database gives the list newest test
// date first; sorted any other way, the list is read to its end first, so the order covers every row.
class RecordSortModel final : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY(RecordSortModel)

public:
    explicit RecordSortModel(QObject* parent = nullptr);

    // True when the list is shown in an order other than the database's, so all of it must be read.
    bool NeedsEveryRow() const;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
