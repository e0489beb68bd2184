#include "app/DialogFolders.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

FileDialogRequest Request(const char* defaultExt, const char* filter, const QString& initialDir = QString())
{
    FileDialogRequest request;
    request.defaultExt = QString::fromUtf8(defaultExt);
    request.filter = QString::fromUtf8(filter);
    request.initialDir = initialDir;
    return request;
}

} // namespace

// Each kind of file starts where its last file was chosen, in this run and the next; a folder that is gone, or
// none yet, gives the caller's folder, else the documents folder.
TEST(DialogFolders, EachKindStartsWhereItsLastFileWasChosen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString experiments = dir.filePath(QStringLiteral("experiments"));
    const QString reports = dir.filePath(QStringLiteral("reports"));
    QDir().mkpath(experiments);
    QDir().mkpath(reports);
    const QString program = dir.filePath(QStringLiteral("program/export"));
    const FileDialogRequest ezz = Request("ezz", "EZZ (*.ezz)", program);
    const FileDialogRequest pdf = Request("", "PDF (*.pdf)");

    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    DialogFolders folders(&settings);
    EXPECT_EQ(folders.StartFolder(ezz), program) << "nothing chosen yet: the caller's folder";
    EXPECT_EQ(folders.StartFolder(pdf), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));

    folders.Remember(ezz, experiments + QStringLiteral("/a.ezz"));
    folders.Remember(pdf, reports + QStringLiteral("/r.pdf"));
    folders.Remember(pdf, QString()); // a cancelled dialog changes nothing
    EXPECT_EQ(folders.StartFolder(ezz), experiments);
    EXPECT_EQ(folders.StartFolder(Request("EZZ", "")), experiments) << "the kind is the extension, any case";
    EXPECT_EQ(folders.StartFolder(pdf), reports);

    const DialogFolders nextRun(&settings);
    EXPECT_EQ(nextRun.StartFolder(ezz), experiments);

    QDir(reports).removeRecursively();
    EXPECT_EQ(nextRun.StartFolder(pdf), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}
