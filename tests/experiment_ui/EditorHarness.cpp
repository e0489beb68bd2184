// Shows the experiment editor alone in a window, for looking at it and driving it by hand (not a test).
// Arguments: "zh" starts in Chinese.
#include "app/AppStartup.h"
#include "app/EditorBinding.h"
#include "app/QtUiServices.h"
#include "experiment/ExperimentEditor.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "session/ExperimentSession.h"

#include "experiment/AbsorbanceGridView.h"
#include "experiment/LayoutGridView.h"
#include "experiment/SampleTableView.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    PrepareApplication();
    // "zh" among the arguments switches to Chinese before the editor is built, so it opens with
    // Chinese texts.
    if (app.arguments().contains(QStringLiteral("zh")))
        SwitchLanguage(false);
    QtUiServices services;
    ExperimentSession session(services);
    auto* editor = new ExperimentEditor(session.Record(), services);
    BindEditorToSession(*editor, session);
    // The record is reset only after binding, so the session sees the editor start on a new
    // experiment.
    editor->Record().ResetToNew();
    editor->resize(1540, 707);
    editor->show();
    // With HARNESS_POSITIONS set, prints where the controls are on the screen, for driving the window by script.
    if (qEnvironmentVariableIsSet("HARNESS_POSITIONS"))
        QTimer::singleShot(1500, editor, [editor] {
            const auto print = [](const QString& name, QWidget* widget, QPoint local) {
                // Each control is printed as "name x y" in global screen coordinates.
                const QPoint global = widget->mapToGlobal(local);
                std::printf("%s %d %d\n", qPrintable(name), global.x(), global.y());
            };
            // Every visible child that has an object name is printed at its centre.
            for (QWidget* widget : editor->findChildren<QWidget*>())
                if (!widget->objectName().isEmpty() && widget->isVisible())
                    print(widget->objectName(), widget, widget->rect().center());
            // Each cell of both grids is printed as gridName.A1 and so on, at the centre of its
            // cell in the viewport.
            for (PlateGridView* grid : {static_cast<PlateGridView*>(editor->LayoutGrid()),
                                        static_cast<PlateGridView*>(editor->AbsorbanceGrid())})
                for (int row = 0; row < ExperimentRecord::kRows; ++row)
                    for (int col = 0; col < ExperimentRecord::kCols; ++col)
                        print(grid->objectName() + QLatin1Char('.') + QChar(u'A' + row) + QString::number(col + 1),
                              grid->viewport(), grid->visualRect(grid->model()->index(row, col)).center());
            QTableView* samples = editor->SampleTable();
            // Sample cells are printed as sampleTable.row.col, counted from 0, for the first three
            // columns only.
            for (int row = 0; row < samples->model()->rowCount(); ++row)
                for (int col = 0; col < 3; ++col)
                    print(QStringLiteral("sampleTable.%1.%2").arg(row).arg(col), samples->viewport(),
                          samples->visualRect(samples->model()->index(row, col)).center());
            // Flushes so that a script reading through a pipe gets the lines at once, since stdout
            // is buffered then.
            std::fflush(stdout);
        });
    return app.exec();
}
