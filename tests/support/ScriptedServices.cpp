/*
 * Each prompt or dialog is recorded first, then answered from the front of its own queue; an empty
 * queue throws UnscriptedPrompt naming the prompt, so unexpected questions fail loudly.
 */
#include "support/ScriptedServices.h"

void ScriptedServices::ShowMessage(const QString& text)
{
    messages.append(text);
}

bool ScriptedServices::AskYesNo(const QString& text)
{
    // Recorded before the check, so after a throw the list still shows which question had no
    // answer.
    questions.append(text);
    if (yesNoAnswers.isEmpty())
        throw UnscriptedPrompt("unscripted question: " + text.toStdString());
    return yesNoAnswers.dequeue();
}

SaveChoice ScriptedServices::AskSaveChanges(const QString& text)
{
    questions.append(text);
    if (saveChoices.isEmpty())
        throw UnscriptedPrompt("unscripted save question: " + text.toStdString());
    return saveChoices.dequeue();
}

QString ScriptedServices::OpenFileName(const FileDialogRequest& request)
{
    // All three file dialogs record their request in the same dialogs list but take answers from
    // separate queues.
    dialogs.append(request);
    if (openAnswers.isEmpty())
        throw UnscriptedPrompt("unscripted open dialog: " + request.title.toStdString());
    return openAnswers.dequeue();
}

QString ScriptedServices::FolderName(const FileDialogRequest& request)
{
    dialogs.append(request);
    if (folderAnswers.isEmpty())
        throw UnscriptedPrompt("unscripted folder dialog: " + request.title.toStdString());
    return folderAnswers.dequeue();
}

QString ScriptedServices::SaveFileName(const FileDialogRequest& request)
{
    dialogs.append(request);
    if (saveAnswers.isEmpty())
        throw UnscriptedPrompt("unscripted save dialog: " + request.title.toStdString());
    return saveAnswers.dequeue();
}

std::optional<SignatureAnswer> ScriptedServices::AskSignature(const SignatureQuestion& question)
{
    // A queued empty optional is returned as it is, which reads as a cancelled dialog.
    signatureQuestions.append(question);
    if (signatureAnswers.isEmpty())
        throw UnscriptedPrompt("unscripted signature dialog: " + question.experiment.toStdString());
    return signatureAnswers.dequeue();
}

std::optional<QString> ScriptedServices::AskText(const QString& prompt)
{
    // Text prompts share the questions list with yes/no and save questions, keeping one combined
    // order.
    questions.append(prompt);
    if (textAnswers.isEmpty())
        throw UnscriptedPrompt("unscripted text prompt: " + prompt.toStdString());
    return textAnswers.dequeue();
}

QStringList ScriptedServices::TakeMessages()
{
    QStringList taken;
    // The swap hands back the messages and leaves the member empty in one step.
    taken.swap(messages);
    return taken;
}
