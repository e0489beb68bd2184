/*
 * Runs the absorbance import: it takes a file from the open dialog when no path is given and reads
 * it with ReadPlateFile, showing a message and stopping on a read problem. Otherwise PlatePreview
 * picks a plate, and BlockRefusal and the missing-wells question can each stop it. Only then is
 * WritePlateReading called.
 */
#include "plateimport/PlateImportCommand.h"

#include "base/UiServices.h"
#include "lang/Language.h"
#include "plateimport/PlateImportMessages.h"
#include "plateimport/PlateWriting.h"

#include <QFileInfo>

bool ImportAbsorbancesFromFile(ExperimentRecord& record, UiServices& services, PlatePreview& preview,
                               const QString& path)
{
    QString fileName = path;
    if (fileName.isEmpty()) {
        FileDialogRequest request;
        request.title = Translate(QStringLiteral("导入吸光度"));
        request.filter = Translate(QStringLiteral("酶标仪导出文件 (*.csv *.txt *.tsv *.xlsx)")) + QStringLiteral(";;") +
                         Translate(QStringLiteral("所有文件 (*.*)"));
        fileName = services.OpenFileName(request);
        if (fileName.isEmpty())
            return false;
    }
    // Messages and the preview show only the file's name, without its folders.
    const QString shownName = QFileInfo(fileName).fileName();
    const PlateFileContents contents = ReadPlateFile(fileName);
    if (!contents.ok()) {
        services.ShowMessage(PlateProblemMessage(contents, shownName));
        return false;
    }
    // The lambda captures fileName by value, so each sheet the preview asks for is read again from
    // the same path.
    const auto readSheet = [fileName](const QString& sheet) { return ReadPlateFile(fileName, sheet); };
    const std::optional<PlateReading> plate = preview.Choose(shownName, contents, readSheet);
    if (!plate)
        return false;
    if (const QString refusal = BlockRefusal(*plate); !refusal.isEmpty()) {
        services.ShowMessage(refusal);
        return false;
    }
    // Wells the layout needs must not keep an old plate's values unless the user says so.
    const QStringList missingInUse = WellsInLayout(record, plate->WellsIn(PlateWell::State::Missing));
    // Answering no returns false before anything is written.
    if (!missingInUse.isEmpty() && !services.AskYesNo(KeepMissingWellsQuestion(missingInUse)))
        return false;
    QStringList said{CorrectedBlockNote(*plate), PlateWriteMessage(WritePlateReading(record, *plate))};
    // Either text may be empty; removing empties avoids blank lines, and with both empty no
    // message is shown.
    said.removeAll(QString());
    if (!said.isEmpty())
        services.ShowMessage(said.join(u'\n'));
    return true;
}
