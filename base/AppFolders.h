#pragma once

#include <QString>

// Where the file dialogs for experiment files and exports (ExportFolder) and for templates and plate files
// (ImportFolder) start when nothing better is known: the user's documents folder (see UserFolders.h), never a
// folder beside the program.
QString ExportFolder();
QString ImportFolder();

// A file name with every character that cannot stand in one (/ \ : * ? " < > | and control characters) replaced by
// "_", so a product code like "A/B" cannot point a dialog into another folder. Bidirectional controls (U+202A to
// U+202E, U+2066 to U+2069, and the marks U+200E, U+200F, U+061C) are removed: they can make "report\u202Efdp.exe"
// read as something it is not.
QString SafeFileName(const QString& name);

// The longest file name common file systems accept, in bytes (UTF-8).
constexpr int kMaxFileNameBytes = 255;

// A name to propose in a save dialog: SafeFileName(head + tail), with head cut at a character boundary so that the
// name plus reserveBytes (for an extension a dialog or an export appends, ".pdf" being 4) stays within
// kMaxFileNameBytes. The tail (a test date, an extension) is kept whole.
QString ProposedFileName(const QString& head, const QString& tail = QString(), int reserveBytes = 0);
