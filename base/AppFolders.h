#pragma once

#include <QString>

// Where experiment files ("export") and templates ("import") live: beside the program when that folder is
// writable, else in the user's application data folder (an installed program under /usr cannot write beside
// itself). The folder is created on demand; the path is returned even if creating it failed.
QString ExportFolder();
QString ImportFolder();

// A file name with every character that cannot stand in one (/ \ : * ? " < > | and control characters) replaced by
// "_", so a product code like "A/B" cannot point a dialog into another folder.
QString SafeFileName(const QString& name);
