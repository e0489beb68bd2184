#pragma once

#include "base/UiServices.h"

// Services for code that runs with nobody to answer (benchmarks, fuzzers, command-line tools): messages are counted
// and dropped, questions answer No, dialogs are cancelled, the clipboard stays empty. Derive to route messages.
class QuietUiServices : public UiServices
{
public:
    void ShowMessage(const QString&) override { ++messageCount; }
    bool AskYesNo(const QString&) override { return false; }
    QString OpenFileName(const FileDialogRequest&) override { return QString(); }
    QString SaveFileName(const FileDialogRequest&) override { return QString(); }
    QString ClipboardText() override { return QString(); }
    void SetClipboardText(const QString&) override {}

    int messageCount = 0;
};
