#pragma once

#include <QWidget>

#include <memory>

class ExperimentRecord;
class UiServices;

// The experiment editor: the window in which the one experiment record is entered. It owns the record. The main
// window embeds it in the first workspace tab and reaches it through frmCalcEdit.
class TfrmCalcEdit final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmCalcEdit)

public:
    explicit TfrmCalcEdit(UiServices& services, QWidget* parent = nullptr);
    ~TfrmCalcEdit() override;

    ExperimentRecord& Record() const { return *m_record; }

    // Re-labels every control in the current language.
    void ApplyLanguage();

Q_SIGNALS:
    // The user answered Yes to the unsaved-data question while closing: the main window's Save Data runs.
    void saveDataRequested();

private:
    UiServices& m_services;
    std::unique_ptr<ExperimentRecord> m_record;
};

// The one editor, or null when none exists (set on creation, cleared on destruction).
extern TfrmCalcEdit* frmCalcEdit;
