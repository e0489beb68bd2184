#pragma once

#include <QString>

// Where experiment files ("export") and templates ("import") live: beside the program when that folder is
// writable, else in the user's application data folder (an installed program under /usr cannot write beside
// itself). The folder is created on demand; the path is returned even if creating it failed.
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
