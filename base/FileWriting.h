#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file's whole content with bytes in one step. The bytes go to a temporary file beside the target, which
// is flushed and synced before it takes the target's name, so a full disk or any other write error leaves the old
// file byte for byte as it was and no temporary file behind. A target that exists but is no regular file (a device
// such as /dev/full, a pipe) is written in place: renaming over it would replace the device itself.
//
// Returns false with the system's reason (for example "No space left on device") in error. Folders are not created.
bool WriteWholeFile(const QString& fileName, const QByteArray& bytes, QString* error);
