#pragma once

#include <QByteArray>
#include <QString>

// How a text file is stored on disk. The order of detection is: a UTF-16 or UTF-8 byte-order mark, then UTF-16
// without a mark (told by its NUL bytes, every other one, which no other text has), then valid UTF-8, then the legacy
// Chinese code page of Windows machines (GB18030), which accepts any byte sequence. DecodeReaderText differs in the
// last step only.
enum class TextEncoding {
    Utf16LE, // with byte-order mark
    Utf16BE, // with byte-order mark
    Utf8,    // without mark
    Utf8Bom,
    Gb18030,
    Utf16LENoMark,
    Utf16BENoMark,
    Latin1, // Windows-1252
};

struct DecodedText
{
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    bool asciiOnly = true; // no byte above 0x7F outside a byte-order mark: the bytes carry no sign of an encoding
};

// Detects the encoding of bytes and decodes them. Returns false when the bytes need the legacy code page and this Qt
// lacks it: a caller must not take such a file for empty. A truncated file reads as far as it goes (a half UTF-16
// character at the end is dropped, a cut UTF-8 sequence still counts as UTF-8).
bool DecodeText(const QByteArray& bytes, DecodedText& decoded);

// As DecodeText, for files that measuring instruments write and the program only reads: bytes that are not UTF-8
// are GB18030 only where they read as Chinese text there (their characters from the common Chinese area), else the
// Western code page (Windows-1252), in which readers write "°C" and "µl".
bool DecodeReaderText(const QByteArray& bytes, DecodedText& decoded);

// The text in the given encoding, with the byte-order mark the encoding names; UTF-16 without a mark gains one when
// the text would not be recognised as UTF-16 without it.
QByteArray EncodeText(const QString& text, TextEncoding encoding);
