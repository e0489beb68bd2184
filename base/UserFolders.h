#pragma once

#include <QString>

// The folders a user's things live in, after the XDG base directory rules, one function per kind so every program
// (the desktop program, the command-line tool) finds the same ones whatever name it runs under. Nothing is ever
// written beside the installed program: /usr is not the user's, and may be read-only.

// Settings: $XDG_CONFIG_HOME/corvane-elisa (~/.config/corvane-elisa).
QString SettingsFolder();

// The desktop program's settings file in SettingsFolder().
QString SettingsFile();

// Data the program keeps for the user, the records database among them: $XDG_DATA_HOME/corvane-elisa
// (~/.local/share/corvane-elisa).
QString DataFolder();

// The recovery copies of unsaved work, in DataFolder().
QString RecoveryFolder();

// Where the user's own documents go and file dialogs start by default: the documents folder of xdg-user-dirs
// (~/Documents in English), the home folder when that folder does not exist. Never created here.
QString DocumentsFolder();

// Sockets and locks that live only while the user is logged in: $XDG_RUNTIME_DIR (owned by the user, mode 0700).
QString RuntimeFolder();
