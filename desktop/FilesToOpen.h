#pragma once

#include <QString>
#include <QStringList>

// The program's two file types, told apart by their extension (any case).
enum class ProgramFileKind { Experiment, Template, Other };
ProgramFileKind KindOfFile(const QString& fileName);

// Files handed to the program (command line, file manager, drop), sorted for the one open experiment: the first
// template is imported into the experiment after the first experiment file is opened; the rest are ignored.
// A file that is not a template is taken for an experiment, so a renamed experiment file still opens (loading
// reports a file that holds none).
struct FilesToOpen
{
    QString experiment;
    QString templateFile;
    QStringList ignored;
};
FilesToOpen SortFilesToOpen(const QStringList& files);
