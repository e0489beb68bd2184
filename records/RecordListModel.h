#pragma once

#include "records/AuditEntry.h"
#include "records/StoredExperiment.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSortFilterProxyModel>

// The records list: one row per experiment (its latest revision) and a last row with the totals ("合计" with the
// number of experiments, and the samples of all). Headers and texts are looked up in the current language each time
// they are shown; the QEvent::LanguageChange that the window owning the model passes down to its children tells the
// views to ask again.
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

    explicit RecordListModel(QObject* parent = nullptr);

    // The states of the experiments that were ever signed (the others are drafts); set before the experiments.
    void SetStates(QHash<QString, ExperimentState> states) { m_states = std::move(states); }
    ExperimentState StateOf(const QString& orderId) const { return m_states.value(orderId, ExperimentState::Draft); }
    void SetExperiments(QVector<ExperimentSummary> experiments);
    const QVector<ExperimentSummary>& Experiments() const { return m_experiments; }
    // The order ID of a row of this model; empty on the totals row.
    QString OrderIdAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    bool event(QEvent* event) override;

private:
    QVariant Text(const ExperimentSummary& summary, int column) const;
    QVariant TotalText(int column) const;

    QVector<ExperimentSummary> m_experiments;
    QHash<QString, ExperimentState> m_states;
    int m_totalSamples = 0;
};

// Sorts the records list by any column while the totals row stays last.
class RecordSortModel final : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY(RecordSortModel)

public:
    explicit RecordSortModel(QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};
