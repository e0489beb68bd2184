/*
 * Gives the start folders for file dialogs and turns user text into file names. SafeFileName drops
 * bidirectional controls and replaces characters a file name cannot hold; ProposedFileName applies
 * it to head and tail and shortens only the head so the UTF-8 name fits the byte limit.
 */
#include "base/AppFolders.h"

#include "base/UserFolders.h"

#include <QTextBoundaryFinder>

QString ExportFolder()
{
    return DocumentsFolder();
}

QString ImportFolder()
{
    return DocumentsFolder();
}

QString SafeFileName(const QString& name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool bidiControl =
            (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F || u == 0x061C;
        if (bidiControl)
            continue;
        // Controls below 0x20, DEL and the path and wildcard characters each become one
        // underscore, so only the removed bidirectional controls change the length.
        if (u < 0x20 || u == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c))
            safe += QLatin1Char('_');
        else
            safe += c;
    }
    return safe;
}

QString ProposedFileName(const QString& head, const QString& tail, int reserveBytes)
{
    const QString safeHead = SafeFileName(head);
    const QString safeTail = SafeFileName(tail);
    // A 10-byte tail with reserveBytes 4 leaves 255 - 4 - 10 = 241 bytes for the head.
    const qsizetype room = kMaxFileNameBytes - reserveBytes - safeTail.toUtf8().size();
    if (safeHead.toUtf8().size() <= room)
        return safeHead + safeTail;
    // Cut between user-perceived characters, so neither a surrogate pair nor a letter and its accent are split.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, safeHead);
    qsizetype cut = 0;
    qsizetype bytes = 0;
    // Adds each grapheme's UTF-8 bytes; cut stays at the last boundary that still fit, so an
    // oversized first grapheme leaves an empty head.
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        bytes += QStringView(safeHead).mid(cut, next - cut).toUtf8().size();
        if (bytes > room)
            break;
        cut = next;
    }
    return safeHead.left(cut) + safeTail;
}
