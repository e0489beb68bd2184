#include "base/FileReading.h"

#include <QFile>

#include <algorithm>

namespace {

// A file that grows while it is read is taken in pieces of this size.
constexpr qint64 kPieceBytes = 1024 * 1024;

} // namespace

QByteArray ReadAtMost(QFile& file, qint64 limit)
{
    const qint64 expected = std::clamp<qint64>(file.size() - file.pos(), 0, limit);
    QByteArray bytes = file.read(expected + 1);
    while (file.error() == QFileDevice::NoError && bytes.size() <= limit) {
        const QByteArray more = file.read(std::min(limit + 1 - bytes.size(), kPieceBytes));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    return bytes;
}
