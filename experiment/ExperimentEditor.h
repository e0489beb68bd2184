#pragma once

#include "experiment/ExperimentRecord.h"

#include <QHash>
#include <QWidget>

#include <functional>

class PlateGridModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class SampleTableModel;
class AbsorbanceGridView;
class CalculateButton;
class CurveSettingsPanel;
class LayoutGridView;
class SampleTableView;
class UiServices;

// The experiment editor: the window in which the one experiment record is entered. The record belongs to the
// experiment's session, which must outlive the window; the window shows it, edits it and asks for the work done on
// it (calculating, templates) through its signals, which the main window wires to the session. The main window
// embeds it in the first workspace tab and reaches it through its own pointer.
//
// The record is the single source of truth: every control shows its field through the record's signals, and every
// user edit goes through the record's setters, so values set from code (presets, loading, imports) appear without
// their rules running twice. Closing the window asks Save / Don't Save / Cancel about unsaved data and, unless the
// user cancelled or the save did not happen, destroys it (deleteLater).
class ExperimentEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(ExperimentEditor)

public:
    ExperimentEditor(ExperimentRecord& record, UiServices& services, QWidget* parent = nullptr);
    ~ExperimentEditor() override;

    ExperimentRecord& Record() const { return *m_record; }

    // The smallest size at which every control shows without scrolling.
    QSize FullSize() const;

    // Ctrl+Shift+V: asks for the kit and judgment settings to be saved as a template (saveTemplateRequested).
    void SaveTemplate();
    // The "···" button: asks for a template to be imported (importTemplateRequested).
    void ImportTemplate();
    // The calculate button: asks for the results to be calculated (calculateRequested).
    void Calculate();

    // Where the experiment stands after review: the banner over the editor (hidden when empty) and whether the
    // experiment is signed and so read-only. Read-only, every field, grid and import is closed to edits; calculating
    // (to see its report again), "审核签发" and "修改" stay open, "修改" only then.
    void ShowSignOff(const QString& banner, bool readOnly);
    bool IsReadOnly() const { return m_readOnly; }
    QLabel* SignOffBanner() const { return m_signOffBanner; }
    QPushButton* SignButton() const { return m_sign; }
    QPushButton* AmendButton() const { return m_amend; }

    // A calculation stopped at a plate: the grid to correct takes the focus.
    enum class PlateGrid { Layout, Absorbances };
    void FocusGrid(PlateGrid grid);

    // Texts of the histogram chart in the current language.
    const QString& HistogramTitle() const { return m_histogramTitle; }
    const QString& HistogramHint() const { return m_histogramHint; }

    // The controls that Tab visits, in the order it visits them (hidden ones left out).
    QList<QWidget*> TabChain() const;

    // The controls, for the main window's hint routing and for tests.
    QLineEdit* FieldEdit(ExperimentRecord::Field field) const { return m_edits.value(field); }
    QLineEdit* FieldEdit(ExperimentRecord::CountField field) const { return m_countEdits.value(field); }
    QComboBox* MethodList() const { return m_methods; }
    QCheckBox* AdditionalSwitch() const { return m_additional; }
    QDateEdit* DatePicker() const { return m_date; }
    QToolButton* ImportButton() const { return m_import; }
    QToolButton* AbsorbanceImportButton() const { return m_absorbanceImport; }
    SampleTableView* SampleTable() const { return m_samples; }
    LayoutGridView* LayoutGrid() const { return m_layoutGrid; }
    AbsorbanceGridView* AbsorbanceGrid() const { return m_absorbanceGrid; }
    CalculateButton* CalculateControl() const { return m_calculate; }
    // The standard-curve method's settings, shown in the judgment box while that method is chosen.
    CurveSettingsPanel* CurveSettings() const { return m_curve; }

    // What Save does when the window closes with unsaved data (the main window's Save Data); returns true when
    // the data was saved. Without one, Save keeps the window open.
    void SetSaveCommand(std::function<bool()> save) { m_save = std::move(save); }

Q_SIGNALS:
    void calculateRequested();
    void saveTemplateRequested();
    void importTemplateRequested();
    // "审核签发" and "修改" were pressed.
    void signRequested();
    void amendRequested();
    // The window closed with its unsaved data given up (Don't Save).
    void unsavedWorkDiscarded();
    // "Import sample list…" was chosen in the sample table's menu.
    void sampleListImportRequested();
    // "Read from Reader" was chosen in the absorbance grid's menu.
    void readerRequested();
    // "Import absorbances from file…" was chosen (menu, tool button or Ctrl+Shift+I).
    void absorbanceImportRequested();
    // A file was dropped on the absorbance grid.
    void absorbanceFileDropped(const QString& path);
    // A line for the main window's status bar (why a typed value was refused, a value to check).
    void statusMessage(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Re-labels every control in the current language; a default kit brand follows the language.
    void RetranslateUi();
    // The titer fields' placeholders, shown only while the fields are enabled.
    void ShowTiterPlaceholders();
    void BuildLayout();
    void SetTabOrder();
    QWidget* BuildLeftColumn();
    QWidget* BuildMiddleColumn();
    QWidget* BuildRightPart();
    QLineEdit* AddEdit(ExperimentRecord::Field field, const char* name);
    QLineEdit* AddEdit(ExperimentRecord::CountField field, const char* name);
    QLabel* AddLabel(const char* name);
    void BindRecord();
    void ShowText(ExperimentRecord::Field field);
    void ShowCount(ExperimentRecord::CountField field);
    void ShowDate();
    void ShowMethod();
    void ShowAdditionalSwitch();
    void LayoutPressed();
    void LayoutReleased();
    // Delete in the layout grid: the selected wells lose their codes.
    void ClearLayoutSelection();
    void AbsorbanceTouched();

    UiServices& m_services;
    ExperimentRecord* m_record; // not owned
    QHash<ExperimentRecord::Field, QLineEdit*> m_edits;
    QHash<ExperimentRecord::CountField, QLineEdit*> m_countEdits;
    QHash<QString, QLabel*> m_labels;
    QHash<QString, QGroupBox*> m_groups;
    QComboBox* m_methods = nullptr;
    QCheckBox* m_additional = nullptr;
    QDateEdit* m_date = nullptr;
    QToolButton* m_import = nullptr;
    QToolButton* m_absorbanceImport = nullptr;
    SampleTableModel* m_sampleModel = nullptr;
    SampleTableView* m_samples = nullptr;
    PlateGridModel* m_layoutModel = nullptr;
    PlateGridModel* m_absorbanceModel = nullptr;
    LayoutGridView* m_layoutGrid = nullptr;
    AbsorbanceGridView* m_absorbanceGrid = nullptr;
    CalculateButton* m_calculate = nullptr;
    CurveSettingsPanel* m_curve = nullptr;
    QLabel* m_signOffBanner = nullptr;
    QPushButton* m_sign = nullptr;
    QPushButton* m_amend = nullptr;
    bool m_readOnly = false;
    QWidget* m_content = nullptr; // the three columns, inside a scroll area
    QString m_histogramTitle;
    QString m_histogramHint;
    bool m_shown = false;
    std::function<bool()> m_save;
};
