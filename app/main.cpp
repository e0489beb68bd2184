#include "app/AppStartup.h"
#include "app/Artwork.h"
#include "app/QtUiServices.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QPointer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvane-elisa"));
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane-elisa"));
    QApplication::setWindowIcon(Artwork::ApplicationIcon());
    PrepareApplication();

    QtUiServices services;
    QPointer<MainWindow> window = new MainWindow(services);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMaximized();
    const int status = QApplication::exec();
    delete window.data();
    return status;
}
