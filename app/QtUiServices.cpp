/*
 * Implements the UI services on Qt Widgets. Message boxes go through ExecCentred, which calls
 * FitTitle to widen the box for its title and then centres the box on the primary screen before
 * running it modally. File dialogs go through RunFileDialog. It swaps the request's start folder
 * for the one DialogFolders gives, runs the dialog, restores the folder the caller asked for and
 * passes the result to DialogFolders to remember. Status text is delivered as a status tip event
 * to the top-level widget named MainWindow.
 */
#include "app/QtUiServices.h"

#include "app/SignatureDialog.h"
#include "lang/Language.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusTipEvent>

namespace {

QString AppTitle()
{
    return Translate(QStringLiteral("岱禾动物疫病计算软件"));
}

} // namespace

void FitTitle(QMessageBox& box)
{
    // Room for the title in a bold title-bar font plus the window manager's icon and buttons on the bar.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.1);
    // Example: a title 300 px wide in the enlarged bold font (a 10 pt font becomes 11 pt) asks for
    // a 460 px spacer, with 160 px left for the title bar's icon and buttons.
    const int wanted = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 160;
    // The spacer is added as a new row spanning every column, so it only sets a minimum width and
    // leaves the text and buttons where they are; a box whose layout is not a grid is left
    // unchanged.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

namespace {

// Message boxes stand in the middle of the screen, not of the window that asked.
int ExecCentred(QMessageBox& box)
{
    FitTitle(box);
    // The size is settled first, so that rect() below holds the final size and the centring uses
    // it.
    box.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        box.move(area.center() - box.rect().center());
    }
    return box.exec();
}

QFileDialog* MakeDialog(const FileDialogRequest& request, QFileDialog::AcceptMode mode)
{
    auto* dialog = new QFileDialog(QApplication::activeWindow(), request.title, request.initialDir, request.filter);
    // The unique_ptr in RunDialog owns the dialog, so the dialog must not also delete itself when
    // it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setAcceptMode(mode);
    // Opening needs a file that already exists, while saving accepts any name; defaultExt is
    // appended when the user types a name without a suffix.
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setDefaultSuffix(request.defaultExt);
    // Saving into an existing experiment file adds to it rather than replacing it, so there is nothing to confirm.
    if (mode == QFileDialog::AcceptSave)
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    return dialog;
}

QString RunDialog(const FileDialogRequest& request, QFileDialog::AcceptMode mode)
{
    std::unique_ptr<QFileDialog> dialog(MakeDialog(request, mode));
    // Cancel, or an accept with no selection, gives an empty string.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

} // namespace

void QtUiServices::ShowStatus(const QString& text)
{
    // Only the first top-level widget named MainWindow gets the tip; when there is none, the text
    // is dropped.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("MainWindow")) {
            QStatusTipEvent tip(text);
            QApplication::sendEvent(window, &tip);
            return;
        }
    }
}

void QtUiServices::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, AppTitle(), text, QMessageBox::Ok, QApplication::activeWindow());
    ExecCentred(box);
}

bool QtUiServices::AskYesNo(const QString& text)
{
    QMessageBox box(QMessageBox::Question, AppTitle(), text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // Return must not say Yes to a question that deletes or discards.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return ExecCentred(box) == QMessageBox::Yes;
}

bool QtUiServices::AskYesNoDefaultYes(const QString& text)
{
    QMessageBox box(QMessageBox::Question, AppTitle(), text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // Return answers Yes here, for questions where going on is the expected answer.
    box.setDefaultButton(QMessageBox::Yes);
    return ExecCentred(box) == QMessageBox::Yes;
}

SaveChoice QtUiServices::AskSaveChanges(const QString& text)
{
    QMessageBox box(QMessageBox::Question, AppTitle(), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // Qt names this button after the platform ("Discard", "Close without Saving"); the desktop convention is ours.
    box.button(QMessageBox::Discard)->setText(Translate(QStringLiteral("不保存")));
    switch (ExecCentred(box)) {
    case QMessageBox::Save:
        return SaveChoice::Save;
    case QMessageBox::Discard:
        return SaveChoice::DontSave;
    default:
        // Cancel ends here, and so does Esc, which is bound to Cancel.
        return SaveChoice::Cancel;
    }
}

QString QtUiServices::RunFileDialog(FileDialogRequest request, bool save)
{
    // The caller's initialDir is put back before Remember, so DialogFolders sees the request as it
    // was asked and not the folder it substituted.
    const QString asked = request.initialDir;
    request.initialDir = m_folders.StartFolder(request);
    const QString path = RunDialog(request, save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    request.initialDir = asked;
    m_folders.Remember(request, path);
    return path;
}

QString QtUiServices::OpenFileName(const FileDialogRequest& request)
{
    return RunFileDialog(request, false);
}

QString QtUiServices::SaveFileName(const FileDialogRequest& request)
{
    return RunFileDialog(request, true);
}

QString QtUiServices::FolderName(const FileDialogRequest& request)
{
    // A folder dialog is built here rather than through MakeDialog, because it needs Directory
    // mode and no suffix, but it uses the same remembered start folders.
    QFileDialog dialog(QApplication::activeWindow(), request.title, m_folders.StartFolder(request));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString folder = dialog.selectedFiles().constFirst();
    m_folders.Remember(request, folder);
    return folder;
}

QString QtUiServices::ClipboardText()
{
    return QGuiApplication::clipboard()->text();
}

void QtUiServices::SetClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

std::optional<SignatureAnswer> QtUiServices::AskSignature(const SignatureQuestion& question)
{
    SignatureDialog dialog(question, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.TakeAnswer();
}

std::optional<QString> QtUiServices::AskText(const QString& prompt)
{
    bool accepted = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), AppTitle(), prompt, QLineEdit::Normal,
                                               QString(), &accepted);
    // A cancelled prompt gives nullopt, while text that is accepted empty comes back as an empty
    // string.
    if (!accepted)
        return std::nullopt;
    return text;
}
