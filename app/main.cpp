/*
 * Starts the desktop program. Command-line options are parsed before any Qt application exists,
 * and help, version and errors are answered at once. Files to open are first offered to an already
 * running instance, and this start ends if one takes them. Otherwise the main window is built with
 * the user's session settings, listens for files handed over by later starts, is shown at its
 * remembered placement, and the event loop runs until it closes.
 */
#include "app/AppStartup.h"
#include "app/MainWindow.h"
#include "app/QtUiServices.h"
#include "app/WindowPlacement.h"
#include "desktop/DesktopSession.h"
#include "desktop/InstanceHandover.h"
#include "desktop/StartOptions.h"
#include "lang/Language.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>

#include <cstdio>

namespace {

QStringList ArgumentList(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

QStringList AbsolutePaths(const QStringList& files)
{
    QStringList paths;
    for (const QString& file : files)
        paths.append(QFileInfo(file).absoluteFilePath());
    return paths;
}

void Print(std::FILE* stream, const QString& text)
{
    // Writes through C stdio in the local encoding, which works before QApplication exists.
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char* argv[])
{
    // Before QApplication: --help and --version must answer on a machine without a display.
    const StartOptions options = ParseStartOptions(ArgumentList(argc, argv));
    switch (options.action) {
    case StartOptions::Action::ShowHelp:
        Print(stdout, StartHelpText());
        return 0;
    case StartOptions::Action::ShowVersion:
        Print(stdout, StartVersionText());
        return 0;
    case StartOptions::Action::Fail:
        Print(stderr, QStringLiteral("corvane-elisa: %1\nTry 'corvane-elisa --help'.\n").arg(options.error));
        // Exit status 2 marks a bad command line, as help and version give 0.
        return 2;
    case StartOptions::Action::Start:
        break;
    }

    QApplication app(argc, argv);
    // A file opened while the program runs goes to the running window; a program starts only when none answers.
    const QString handoverName = InstanceHandover::ServerName();
    // A handover is tried only when files are given; when it succeeds this start ends with status
    // 0.
    if (!options.files.isEmpty() && InstanceHandover::HandOver(handoverName, AbsolutePaths(options.files)))
        return 0;
    SetUpApplication();
    if (options.english)
        SwitchLanguage(*options.english);

    QtUiServices services;
    DesktopSession session(DesktopSession::UserLocations());
    services.RememberFoldersIn(session.Settings());
    QPointer<MainWindow> window = new MainWindow(services);
    // The window deletes itself on close and the QPointer then becomes null, so the final delete
    // of window.data() deletes nothing in that case.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->AttachSession(session);
    window->OpenOnStart(options.files);
    InstanceHandover handover;
    handover.Listen(handoverName);
    QObject::connect(&handover, &InstanceHandover::filesHandedOver, window.data(), &MainWindow::OpenHandedOver);
    // The window's size and place are kept between runs, beside the recent experiments.
    QObject::connect(window.data(), &MainWindow::closing, window.data(),
                     [&] { SavePlacement(*window, session.Settings()); });
    ShowPlaced(*window, session.Settings(), window->DesignSize());
    const int status = QApplication::exec();
    delete window.data();
    return status;
}
