#include "app/AppStartup.h"
#include "app/Artwork.h"
#include "app/QtUiServices.h"
#include "app/TfrmCalculate.h"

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
    QPointer<TfrmCalculate> window = new TfrmCalculate(services);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMaximized();
    const int status = QApplication::exec();
    delete window.data();
    return status;
}
