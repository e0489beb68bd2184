// Shows the main window with a calculated report, for looking at the preview by hand (not a test).
// Arguments: "zh" switches the language once the report is shown; "samples=N" sets the sample count.
#include "PreviewFixture.h"

#include "app/AppStartup.h"
#include "app/MainWindow.h"
#include "app/QtUiServices.h"
#include "experiment/ExperimentEditor.h"
#include "report/ReportPreviewWindow.h"

#include <QApplication>
#include <QSlider>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    PrepareApplication();
    int samples = 24;
    int zoom = -1;
    bool chinese = false;
    for (const QString& argument : app.arguments().mid(1)) {
        if (argument == QLatin1String("zh"))
            chinese = true;
        else if (argument.startsWith(QLatin1String("samples=")))
            samples = argument.mid(8).toInt();
        else if (argument.startsWith(QLatin1String("zoom=")))
            zoom = argument.mid(5).toInt();
    }
    QtUiServices services;
    MainWindow window(services);
    window.showMaximized();
    QTimer::singleShot(300, &window, [&] {
        FillCalculablePlate(window.Editor()->Record(), samples, QStringLiteral("Swine Fever Antibody ELISA Kit"));
        window.Editor()->Calculate();
        if (chinese)
            window.ToggleLanguage();
        if (zoom >= 0 && window.Preview())
            window.Preview()->zoomSlider->setValue(zoom);
    });
    return app.exec();
}
