#pragma once

#include "base/UiServices.h"

class QWidget;

// The services on Qt Widgets: modal boxes and dialogs parented to the active window, the system clipboard.
class QtUiServices final : public UiServices
{
public:
    void ShowMessage(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    QString OpenFileName(const FileDialogRequest& request) override;
    QString SaveFileName(const FileDialogRequest& request) override;
    QString ClipboardText() override;
    void SetClipboardText(const QString& text) override;
};
