#pragma once

#include <QByteArray>
#include <QString>

// What a PDF's XMP metadata says about the document; any text may be given.
struct XmpFields
{
    QString title;
    QString description;
    QString keywords;
    QString creatorTool;
};

// A complete XMP packet (UTF-8) for the fields: each text is escaped for XML, and the characters XML 1.0 does not
// allow (control characters other than tab and line breaks, lone surrogates, U+FFFE and U+FFFF) are left out, so
// that the packet stays well-formed whatever a kit name or a signature holds.
QByteArray XmpPacket(const XmpFields& fields);

// The text as XML character data: escaped, and without the characters XML 1.0 does not allow.
QString XmlText(const QString& text);
