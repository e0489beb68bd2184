#include "files/TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

const char* const kLegacyCodec = "GB18030";
const char* const kWesternCodec = "windows-1252";

// Whether bytes that are not UTF-8 read as Chinese text in GB18030: every multi-byte character well formed, and
// nearly all of them from the GB2312 area both bytes of which lie in A1..FE, where the characters of common Chinese
// text are. Western text seldom passes: "°C" is B0 43 and "µl" B5 6C, whose second bytes lie below that area.
bool IsPlausiblyChinese(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    qsizetype characters = 0;
    qsizetype common = 0;
    for (qsizetype i = 0; i < n;) {
        const uchar lead = static_cast<uchar>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead == 0x80 || lead == 0xFF || i + 1 >= n)
            return false;
        const uchar next = static_cast<uchar>(bytes[i + 1]);
        ++characters;
        if (next >= 0x30 && next <= 0x39) {
            i += 4; // a four-byte character: rare in Chinese text, never common
            continue;
        }
        if (next < 0x40 || next == 0x7F || next == 0xFF)
            return false;
        common += lead >= 0xA1 && next >= 0xA1 ? 1 : 0;
        i += 2;
    }
    return common * 10 >= characters * 9;
}

QString DecodeWestern(const QByteArray& bytes)
{
    QStringDecoder decoder(kWesternCodec);
    if (decoder.isValid())
        return decoder(bytes);
    return QString::fromLatin1(bytes);
}

// Valid UTF-8; a sequence cut off by the end of the bytes still counts, so a truncated file keeps its encoding.
bool IsUtf8(const QByteArray& bytes, bool& hasNonAscii)
{
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const uchar lead = static_cast<uchar>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        hasNonAscii = true;
        int length = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else
            return false;
        for (int k = 1; k < length; ++k) {
            if (i + k >= n)
                return true;
            const uchar next = static_cast<uchar>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            if (k == 1) {
                // Overlong forms, surrogates and code points beyond U+10FFFF.
                if ((lead == 0xE0 && next < 0xA0) || (lead == 0xED && next > 0x9F) || (lead == 0xF0 && next < 0x90) ||
                    (lead == 0xF4 && next > 0x8F))
                    return false;
            }
        }
        i += length;
    }
    return true;
}

// UTF-16 without a byte-order mark: text of mostly Latin characters has a NUL as the high byte of nearly every
// character, at odd offsets (little-endian) or even ones (big-endian), and almost never in the other place. Judged
// on the first few kilobytes.
std::optional<bool> Utf16WithoutMark(const QByteArray& bytes)
{
    constexpr qsizetype kJudged = 8192;
    const qsizetype n = std::min(bytes.size(), kJudged) & ~qsizetype(1);
    if (n < 4)
        return std::nullopt;
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < n; i += 2) {
        evenZeros += bytes[i] == 0 ? 1 : 0;
        oddZeros += bytes[i + 1] == 0 ? 1 : 0;
    }
    const qsizetype pairs = n / 2;
    if (oddZeros * 3 >= pairs && evenZeros * 8 <= oddZeros)
        return true;
    if (evenZeros * 3 >= pairs && oddZeros * 8 <= evenZeros)
        return false;
    return std::nullopt;
}

QString DecodeUtf16(QByteArray body, bool little)
{
    if (body.size() % 2 != 0)
        body.chop(1); // a truncated file: the half character is lost, the rest reads
    QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::ConvertInitialBom);
    return decoder(body);
}

bool Decode(const QByteArray& bytes, DecodedText& decoded, bool westernWhenNotChinese);

} // namespace

bool DecodeText(const QByteArray& bytes, DecodedText& decoded)
{
    return Decode(bytes, decoded, false);
}

bool DecodeReaderText(const QByteArray& bytes, DecodedText& decoded)
{
    return Decode(bytes, decoded, true);
}

namespace {

bool Decode(const QByteArray& bytes, DecodedText& decoded, bool westernWhenNotChinese)
{
    const auto startsWith = [&bytes](const char* mark, int size) {
        return bytes.size() >= size && std::memcmp(bytes.constData(), mark, static_cast<size_t>(size)) == 0;
    };
    if (startsWith("\xFF\xFE", 2) || startsWith("\xFE\xFF", 2)) {
        const bool little = static_cast<uchar>(bytes[0]) == 0xFF;
        decoded.encoding = little ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
        decoded.asciiOnly = false;
        decoded.text = DecodeUtf16(bytes.mid(2), little);
        return true;
    }
    if (startsWith("\xEF\xBB\xBF", 3)) {
        decoded.encoding = TextEncoding::Utf8Bom;
        decoded.asciiOnly = false;
        decoded.text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
        return true;
    }
    if (const std::optional<bool> little = Utf16WithoutMark(bytes)) {
        decoded.encoding = *little ? TextEncoding::Utf16LENoMark : TextEncoding::Utf16BENoMark;
        decoded.asciiOnly = false;
        decoded.text = DecodeUtf16(bytes, *little);
        return true;
    }
    bool hasNonAscii = false;
    if (IsUtf8(bytes, hasNonAscii)) {
        decoded.encoding = TextEncoding::Utf8;
        decoded.asciiOnly = !hasNonAscii;
        decoded.text = QString::fromUtf8(bytes);
        return true;
    }
    decoded.asciiOnly = false;
    if (westernWhenNotChinese && !IsPlausiblyChinese(bytes)) {
        decoded.encoding = TextEncoding::Latin1;
        decoded.text = DecodeWestern(bytes);
        return true;
    }
    decoded.encoding = TextEncoding::Gb18030;
    QStringDecoder decoder(kLegacyCodec);
    if (!decoder.isValid())
        return false;
    decoded.text = decoder(bytes);
    return true;
}

} // namespace

QByteArray EncodeText(const QString& text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(text);
    case TextEncoding::Utf16BE:
        return QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom)(text);
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Gb18030:
        return QStringEncoder(kLegacyCodec)(text);
    case TextEncoding::Latin1: {
        QStringEncoder encoder(kWesternCodec);
        return encoder.isValid() ? QByteArray(encoder(text)) : text.toLatin1();
    }
    case TextEncoding::Utf16LENoMark:
    case TextEncoding::Utf16BENoMark: {
        // Without a mark, UTF-16 is told by its NUL bytes; a text of few Latin characters no longer shows them, and
        // would be read back as another encoding. Such a text keeps its byte order but gains the mark.
        const bool little = encoding == TextEncoding::Utf16LENoMark;
        const QByteArray bytes = QStringEncoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE)(text);
        if (text.isEmpty() || Utf16WithoutMark(bytes) == little)
            return bytes;
        return EncodeText(text, little ? TextEncoding::Utf16LE : TextEncoding::Utf16BE);
    }
    }
    return QByteArray();
}
