// Shows the experiment editor alone in a window, for looking at it and driving it by hand (not a test).
// Arguments: "zh" starts in Chinese.
#include "app/AppStartup.h"
#include "app/QtUiServices.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/TfrmCalcEdit.h"
#include "lang/uLanguages.h"

#include "experiment/LayoutGridView.h"
#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    PrepareApplication();
    if (app.arguments().contains(QStringLiteral("zh")))
        IsEnglish = false;
    QtUiServices services;
    auto* editor = new TfrmCalcEdit(services);
    editor->Record().ResetToNew();
    editor->ApplyLanguage();
    editor->resize(1540, 707);
    editor->show();
    if (qEnvironmentVariableIsSet("HARNESS_DEBUG"))
        QTimer::singleShot(1000, [editor] {
            auto* g = editor->LayoutGrid();
            qInfo("grid %d x %d, col %d row %d, cell %d x %d", g->width(), g->height(), g->columnWidth(0),
                  g->rowHeight(0), g->CellWidth(), g->CellHeight());
        });
    return app.exec();
}
