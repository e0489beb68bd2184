#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the desktop program was asked to do on its command line. Qt's own options (-platform, -style, -session that a
// session manager passes, ...) are let through for QApplication; everything else that starts with "-" is an error.
struct StartOptions
{
    enum class Action { Start, ShowHelp, ShowVersion, Fail };

    Action action = Action::Start;
    std::optional<bool> english; // from --lang; the program starts in English otherwise
    QStringList files;           // in the order given; file:// URLs turned into paths
    QString error;               // for Fail: one line naming the problem
};

// arguments[0] is the program.
StartOptions ParseStartOptions(const QStringList& arguments);

QString StartHelpText();
QString StartVersionText();
