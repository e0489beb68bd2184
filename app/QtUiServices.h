#pragma once

#include "app/DialogFolders.h"
#include "base/UiServices.h"

class QMessageBox;
class QSettings;
class QWidget;

// Makes a message box wide enough that the title bar shows the whole program name: the box's own width follows
// its text and buttons only, and a window manager cuts a longer title in the middle.
void FitTitle(QMessageBox& box);

// The services on Qt Widgets: modal boxes and dialogs parented to the active window, the system clipboard.
class QtUiServices final : public UiServices
{
public:
    void ShowMessage(const QString& text) override;
    // Sent as a status tip to the program's main window, whose status bar shows it.
    void ShowStatus(const QString& text) override;
    bool AskYesNo(const QString& text) override;
    bool AskYesNoDefaultYes(const QString& text) override;
    SaveChoice AskSaveChanges(const QString& text) override;
    QString OpenFileName(const FileDialogRequest& request) override;
    QString SaveFileName(const FileDialogRequest& request) override;
    QString FolderName(const FileDialogRequest& request) override;
    std::optional<SignatureAnswer> AskSignature(const SignatureQuestion& question) override;
    std::optional<QString> AskText(const QString& prompt) override;
    QString ClipboardText() override;
    void SetClipboardText(const QString& text) override;

    // File dialogs start where the user last chose a file of their kind; kept in these settings from now on.
    void RememberFoldersIn(QSettings& settings) { m_folders.SetSettings(&settings); }

private:
    QString RunFileDialog(FileDialogRequest request, bool save);

    DialogFolders m_folders;
};
