#pragma once

#include <QTableView>

class ExperimentRecord;
class QAction;
class QMenu;
class SampleTableModel;

// The sample table: columns sample ID (read-only), remarks, replicates and, for the standard-curve method only,
// dilution; one header row. Every key
// typed into it marks the experiment changed; while the replicates column was the last one selected only digits and
// Backspace are accepted; a comma typed into a remark becomes "，". Return and Enter commit the cell and move down to
// the next row (a barcode scanner typing an ID and Enter fills the remarks row after row). After Return in the last
// row the table is full: what is typed or scanned next is refused with a note (and a beep) until the user moves to a
// cell or clicks one, so a scan too many never replaces the last sample's text. Typing into a sample ID, which the
// program numbers itself, is refused with a note pointing to the remarks. Ctrl+V pastes a spreadsheet's
// cells from the current cell on, down the rows and across the shown columns.
class SampleTableView final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY(SampleTableView)

public:
    SampleTableView(SampleTableModel* model, ExperimentRecord& record, QWidget* parent);

    // Applies the key rules to a key typed into the table or into its open cell editor; true when it is dropped.
    bool FilterKey(QKeyEvent* event, QWidget* editor);
    // Return in the open cell editor: commits it and moves down.
    void CommitAndMoveDown(QWidget* editor);

    // The cell selected last: its row counted with the header row as row 0 (so the first sample is row 1), and its
    // column.
    int SelectedRow() const { return m_selectedRow; }
    int SelectedColumn() const { return m_selectedColumn; }

    // "Import sample list…" of the table's pop-up menu.
    QAction* ImportListAction() const { return m_importList; }

Q_SIGNALS:
    // A line for the status bar (why a key was refused).
    void statusMessage(const QString& text);
    // "Import sample list…" was chosen.
    void importListRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyboardSearch(const QString&) override {}
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void MoveDown();
    // A key typed after Return in the last row: refused with a note; true when it was.
    bool RefusePastTheEnd(const QKeyEvent* event);
    // Ctrl+V outside a cell editor: the clipboard's cells from the current cell on.
    void PasteIntoTable();

    ExperimentRecord& m_record;
    int m_selectedRow = 0;
    int m_selectedColumn = 0;
    // Return was pressed in the last row: there is no row below for what comes next.
    bool m_pastTheEnd = false;
    QMenu* m_menu;
    QAction* m_importList;
};
