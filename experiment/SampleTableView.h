#pragma once

#include <QTableView>

class ExperimentRecord;
class SampleTableModel;

// The sample table: columns sample ID (read-only), remarks and replicates, one header row. Every key
// typed into it marks the experiment changed; while the replicates column was the last one selected only digits and
// Backspace are accepted; a comma typed into a remark becomes "，".
class SampleTableView final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY(SampleTableView)

public:
    SampleTableView(SampleTableModel* model, ExperimentRecord& record, QWidget* parent);

    // Applies the key rules to a key typed into the table or into its open cell editor; true when it is dropped.
    bool FilterKey(QKeyEvent* event, QWidget* editor);

    // The cell selected last: its row counted with the header row as row 0 (so the first sample is row 1), and its
    // column.
    int SelectedRow() const { return m_selectedRow; }
    int SelectedColumn() const { return m_selectedColumn; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyboardSearch(const QString&) override {}

private:
    ExperimentRecord& m_record;
    int m_selectedRow = 0;
    int m_selectedColumn = 0;
};
