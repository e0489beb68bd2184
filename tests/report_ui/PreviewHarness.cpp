// Shows the main window with a calculated report, for looking at the preview by hand (not a test).
// Arguments: "zh" switches the language once the report is shown; "samples=N" sets the sample count; "long" gives
// the kit a long name and sample 2 a long remark; "stop" then runs a calculation whose validity fails (its message
// box is closed after a second); "shot=FILE.png" saves the screen after two seconds and quits.
#include "PreviewFixture.h"

#include "app/AppStartup.h"
#include "app/MainWindow.h"
#include "app/QtUiServices.h"
#include "experiment/ExperimentEditor.h"
#include "experiment/ExperimentRecord.h"
#include "report/ReportPreviewWindow.h"

#include <QApplication>
#include <QScreen>
#include <QSlider>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    PrepareApplication();
    int samples = 24;
    int zoom = -1;
    bool chinese = false;
    bool longTexts = false;
    bool stop = false;
    QString shot;
    for (const QString& argument : app.arguments().mid(1)) {
        if (argument == QLatin1String("zh"))
            chinese = true;
        else if (argument.startsWith(QLatin1String("samples=")))
            samples = argument.mid(8).toInt();
        else if (argument.startsWith(QLatin1String("zoom=")))
            zoom = argument.mid(5).toInt();
        else if (argument == QLatin1String("long"))
            longTexts = true;
        else if (argument == QLatin1String("stop"))
            stop = true;
        else if (argument.startsWith(QLatin1String("shot=")))
            shot = argument.mid(5);
    }
    QtUiServices services;
    MainWindow window(services);
    window.showMaximized();
    QTimer::singleShot(300, &window, [&] {
        ExperimentRecord& record = window.Editor()->Record();
        FillCalculablePlate(record, samples, QStringLiteral("Swine Fever Antibody ELISA Kit"));
        if (longTexts) {
            record.SetText(ExperimentRecord::KitName,
                           QStringLiteral("Porcine Reproductive and Respiratory Syndrome Virus Antibody Blocking "
                                          "Competitive ELISA Kit, Second Generation, Lot Series 2026 North"));
            record.SetSampleCell(1, ExperimentRecord::RemarkColumn,
                                 QStringLiteral("sow 17 from pen 4, second bleeding after vaccination, sample "
                                                "haemolysed, retest requested by the veterinarian on duty"));
        }
        window.Editor()->Calculate();
        if (chinese)
            window.ToggleLanguage();
        if (zoom >= 0 && window.Preview())
            window.Preview()->zoomSlider->setValue(zoom);
        if (stop) {
            QTimer::singleShot(1000, &window, [] {
                if (QWidget* box = QApplication::activeModalWidget())
                    box->close();
            });
            record.SetText(ExperimentRecord::Reference1, QStringLiteral("N<=0.01"));
            window.Editor()->Calculate();
            window.ShowInWorkspace(window.Preview(), QString());
        }
    });
    if (!shot.isEmpty()) {
        QTimer::singleShot(2500, &window, [&] {
            QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
            QApplication::quit();
        });
    }
    return app.exec();
}
