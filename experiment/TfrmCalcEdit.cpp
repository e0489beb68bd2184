/*
 * Creates the editor with a fresh experiment record and registers it as the global frmCalcEdit.
 * The destructor clears that pointer only while it still points at this editor.
 */
#include "experiment/TfrmCalcEdit.h"

#include "experiment/ExperimentRecord.h"

TfrmCalcEdit* frmCalcEdit = nullptr;

TfrmCalcEdit::TfrmCalcEdit(UiServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_record(std::make_unique<ExperimentRecord>(services))
{
    setObjectName(QStringLiteral("frmCalcEdit"));
    frmCalcEdit = this;
}

TfrmCalcEdit::~TfrmCalcEdit()
{
    if (frmCalcEdit == this)
        frmCalcEdit = nullptr;
}

void TfrmCalcEdit::ApplyLanguage() {}
