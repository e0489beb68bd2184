#pragma once

#include "experiment/PlateGridView.h"

class ExperimentRecord;
class QAction;
class QMenu;
class UiServices;

// The absorbance grid. Typed characters pass the grid's key filter ("。" becomes ".", only digits, "." and a
// decimal comma reach a cell, "-" only as a value's first character); Enter walks the wells in plate order and
// Escape in an open cell restores its value; before any cell becomes current all 96 values are normalised to
// "0.0000" form; Ctrl+C / Ctrl+V / Backspace copy, paste and clear the selection, as the pop-up menu does, and
// Ctrl+A selects every well. Every change of a value marks the experiment changed. A file dropped on the grid is
// handed on for import.
class AbsorbanceGridView final : public PlateGridView
{
    Q_OBJECT
    Q_DISABLE_COPY(AbsorbanceGridView)

public:
    AbsorbanceGridView(PlateGridModel* model, ExperimentRecord& record, UiServices& services, QWidget* parent);

    QMenu* PopupMenu() const { return m_menu; }
    QAction* CopyAction() const { return m_copy; }
    QAction* PasteAction() const { return m_paste; }
    QAction* ClearAction() const { return m_clear; }
    QAction* ReaderAction() const { return m_reader; }
    // "Import absorbances from file…"; the editor also gives it a shortcut and a tool button.
    QAction* ImportFileAction() const { return m_importFile; }

    // Handles a key pressed in the open cell editor; true when the key was consumed.
    bool EditorKey(QWidget* editor, QKeyEvent* event);

Q_SIGNALS:
    // The selection may have changed by a key or a mouse action (the plate layout grid follows it).
    void selectionTouched();
    // "Read from Reader" was chosen.
    void readerRequested();
    // "Import absorbances from file…" was chosen.
    void fileImportRequested();
    // A local file was dropped on the grid.
    void fileDropped(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The pop-up menu's and the keyboard's commands on the selected wells.
    void CopySelectedWells();
    void PasteIntoSelectedWells();
    void ClearSelectedWells();
    // The character a key stands for in the key filter, or a null QChar for keys without one (arrows and such).
    static QChar KeyChar(const QKeyEvent* event);
    void EnterWalk();

    ExperimentRecord& m_record;
    UiServices& m_services;
    QMenu* m_menu;
    QAction* m_copy;
    QAction* m_paste;
    QAction* m_clear;
    QAction* m_reader;
    QAction* m_importFile;
};
