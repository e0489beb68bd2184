#pragma once

#include <QString>

#include <optional>

// What a file dialog is asked to show. Empty members take the dialog's defaults.
struct FileDialogRequest
{
    QString title;
    QString filter;     // "Name (*.ext);;Other (*.*)"
    QString defaultExt; // without the dot; appended when the user types a name without one
    QString initialDir;
    QString fileName; // proposed name (save) or pre-selected file (open)
};

// What a signature asks of the person signing: the experiment, who signs, and whether the database server wants the
// password typed again.
struct SignatureQuestion
{
    QString experiment; // order ID and kit, as the dialog shows them
    QString signer;     // the name the signature will carry
    bool askPassword = false;
};

// The signer's answer: released ("已签发") or reviewed ("已审核"), and the password when asked. The password is
// dropped by whoever receives it as soon as it has been used.
struct SignatureAnswer
{
    bool released = false;
    QString password;
};

// The answers to the question about unsaved work, as desktop programs offer them.
enum class SaveChoice { Save, DontSave, Cancel };

// Everything the window-free code needs from the user interface. The program passes the Qt implementation;
// tests pass a scripted one that records messages and answers questions. Texts arrive already in the current
// language: callers pass them through Translate themselves.
class UiServices
{
public:
    virtual ~UiServices() = default;

    // Plain message box with one OK button, centred on the screen; returns when the user closed it.
    virtual void ShowMessage(const QString& text) = 0;
    // A note that needs no answer (an open or a save that went well), shown in the status bar; services without one
    // drop it.
    virtual void ShowStatus(const QString& text) { Q_UNUSED(text); }
    // Yes/No question; true for Yes. No, which must be the answer that destroys nothing, is the default button.
    virtual bool AskYesNo(const QString& text) = 0;
    // The same for a question whose No throws something away (a recovery copy): Yes is the default button.
    virtual bool AskYesNoDefaultYes(const QString& text) { return AskYesNo(text); }
    // Save / Don't Save / Cancel about unsaved work; Escape and closing the box answer Cancel. The default serves
    // services that cannot offer a third button: Yes saves, No discards.
    virtual SaveChoice AskSaveChanges(const QString& text)
    {
        return AskYesNo(text) ? SaveChoice::Save : SaveChoice::DontSave;
    }
    // Return the chosen path, or an empty text when the user cancelled.
    virtual QString OpenFileName(const FileDialogRequest& request) = 0;
    virtual QString SaveFileName(const FileDialogRequest& request) = 0;
    // Return the chosen folder, or an empty text when the user cancelled; services without a folder dialog
    // answer "cancelled".
    virtual QString FolderName(const FileDialogRequest& request)
    {
        Q_UNUSED(request);
        return QString();
    }

    // The signature dialog: meaning and, when asked, password (never echoed). Nothing when cancelled; services
    // without such a dialog answer "cancelled".
    virtual std::optional<SignatureAnswer> AskSignature(const SignatureQuestion& question)
    {
        Q_UNUSED(question);
        return std::nullopt;
    }
    // One line of text, such as the reason for an amendment; nothing when cancelled.
    virtual std::optional<QString> AskText(const QString& prompt)
    {
        Q_UNUSED(prompt);
        return std::nullopt;
    }

    virtual QString ClipboardText() = 0;
    virtual void SetClipboardText(const QString& text) = 0;
};
