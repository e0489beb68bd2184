#pragma once

#include "base/UiServices.h"

#include <QQueue>
#include <QStringList>

#include <stdexcept>

// Test stand-in for the user interface: records every message and question in order, answers questions and file
// dialogs from queues the test fills beforehand, and holds a private clipboard. A question or dialog without a
// prepared answer throws UnscriptedPrompt, so no test can hang on a modal box.
class ScriptedServices final : public UiServices
{
public:
    struct UnscriptedPrompt : std::logic_error
    {
        using std::logic_error::logic_error;
    };

    void ShowMessage(const QString& text) override;
    void ShowStatus(const QString& text) override { statuses.append(text); }
    bool AskYesNo(const QString& text) override;
    SaveChoice AskSaveChanges(const QString& text) override;
    QString OpenFileName(const FileDialogRequest& request) override;
    QString SaveFileName(const FileDialogRequest& request) override;
    QString FolderName(const FileDialogRequest& request) override;
    std::optional<SignatureAnswer> AskSignature(const SignatureQuestion& question) override;
    std::optional<QString> AskText(const QString& prompt) override;
    QString ClipboardText() override { return clipboard; }
    void SetClipboardText(const QString& text) override { clipboard = text; }

    // Answers, consumed in order. An empty file name answers "cancelled".
    QQueue<bool> yesNoAnswers;
    QQueue<SaveChoice> saveChoices;
    QQueue<QString> openAnswers;
    QQueue<QString> saveAnswers;
    QQueue<QString> folderAnswers;
    // A signature dialog or text prompt answered with nothing is cancelled.
    QQueue<std::optional<SignatureAnswer>> signatureAnswers;
    QQueue<std::optional<QString>> textAnswers;

    // What happened. Questions of both kinds are recorded in the order asked.
    QStringList messages;
    // Notes for the status bar, in order.
    QStringList statuses;
    QStringList questions;
    QList<FileDialogRequest> dialogs;
    QList<SignatureQuestion> signatureQuestions;
    QString clipboard;

    // Returns the messages shown so far and forgets them.
    QStringList TakeMessages();
};
