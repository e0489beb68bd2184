#pragma once

#include <QByteArray>

class QFile;

// Reads an open file from where it stands: all of it, or limit + 1 bytes when it holds more than limit (one byte more
// tells a file too large to take). Asks the system only for what the file holds: a read of the whole limit at once
// would take that much memory for every file, however small. Read errors are left in file.error().
QByteArray ReadAtMost(QFile& file, qint64 limit);
