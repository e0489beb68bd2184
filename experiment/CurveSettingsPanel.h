#pragma once

#include "experiment/ExperimentRecord.h"

#include <QHash>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;
class UiServices;

// The standard-curve method's settings in the editor, under the sample table: levels and wells per level of the
// standard series, the unit, the curve model and its weighting, the least R^2, and the levels' concentrations in a
// one-row table (a column per level, STD1 first).
//
// The line edits are handed to the editor, which binds them to the record as it binds its own; the lists and the
// table are bound here. A concentration typed into the table must be a number of 0 or more ("." decimals); anything
// else is refused with a message and the cell shows the record's value again. Ctrl+V on the table pastes a
// spreadsheet's row or column of concentrations from the current level on, every value read first, all or nothing.
// Captions and hints follow the language.
class CurveSettingsPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(CurveSettingsPanel)

public:
    CurveSettingsPanel(ExperimentRecord& record, UiServices& services, QWidget* parent = nullptr);

    // The edits of ConcentrationUnit and CurveMinR2, and of the counts StandardCount and StandardRepeats.
    const QHash<ExperimentRecord::Field, QLineEdit*>& Edits() const { return m_edits; }
    const QHash<ExperimentRecord::CountField, QLineEdit*>& CountEdits() const { return m_countEdits; }
    QComboBox* ModelList() const { return m_models; }
    QComboBox* WeightingList() const { return m_weightings; }
    QTableWidget* ConcentrationTable() const { return m_concentrations; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QLineEdit* AddEdit(ExperimentRecord::Field field, const char* name, int width);
    QLineEdit* AddEdit(ExperimentRecord::CountField field, const char* name, int width);
    QLabel* AddLabel(const char* name);
    void Retranslate();
    void FieldChanged(ExperimentRecord::Field field);
    void ShowModel();
    void ShowWeighting();
    void ShowConcentrations();
    void ConcentrationEdited(QTableWidgetItem* item);
    // Ctrl+V on the table: the clipboard's values, a spreadsheet row or column, from the current level on.
    void PasteConcentrations();
    bool eventFilter(QObject* watched, QEvent* event) override;

    ExperimentRecord& m_record;
    UiServices& m_services;
    QHash<ExperimentRecord::Field, QLineEdit*> m_edits;
    QHash<ExperimentRecord::CountField, QLineEdit*> m_countEdits;
    QHash<QString, QLabel*> m_labels;
    QComboBox* m_models = nullptr;
    QComboBox* m_weightings = nullptr;
    QTableWidget* m_concentrations = nullptr;
    bool m_showing = false; // the table is being filled from the record, not edited
};
