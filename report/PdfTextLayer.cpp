#include "report/PdfTextLayer.h"

#include <QChar>
#include <QString>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr char32_t kTab = 0x0009;
constexpr char32_t kSpace = 0x0020;
constexpr char32_t kFigureDash = 0x2012;
constexpr char32_t kEnDash = 0x2013;
constexpr char32_t kEmSpace = 0x2003;
constexpr char32_t kIdeographicSpace = 0x3000;

// The radicals supplement's unified ideographs, from Unicode's EquivalentUnifiedIdeograph.txt (those in the basic
// plane; ⺕ takes 彐, the ideograph Noto Sans CJK draws it with). Sorted by radical.
struct RadicalIdeograph
{
    char16_t radical;
    char16_t ideograph;
};
constexpr RadicalIdeograph kSupplementIdeographs[] = {
    {0x2E81, 0x5382}, {0x2E82, 0x4E5B}, {0x2E83, 0x4E5A}, {0x2E84, 0x4E59}, {0x2E85, 0x4EBB}, {0x2E86, 0x5182},
    {0x2E88, 0x5200}, {0x2E89, 0x5202}, {0x2E8A, 0x535C}, {0x2E8B, 0x353E}, {0x2E8C, 0x5C0F}, {0x2E8D, 0x5C0F},
    {0x2E8E, 0x5140}, {0x2E8F, 0x5C23}, {0x2E90, 0x5C22}, {0x2E92, 0x5DF3}, {0x2E93, 0x5E7A}, {0x2E94, 0x5F51},
    {0x2E95, 0x5F50}, {0x2E96, 0x5FC4}, {0x2E97, 0x5FC3}, {0x2E98, 0x624C}, {0x2E99, 0x6535}, {0x2E9B, 0x65E1},
    {0x2E9C, 0x65E5}, {0x2E9D, 0x6708}, {0x2E9E, 0x6B7A}, {0x2E9F, 0x6BCD}, {0x2EA0, 0x6C11}, {0x2EA1, 0x6C35},
    {0x2EA2, 0x6C3A}, {0x2EA3, 0x706C}, {0x2EA4, 0x722B}, {0x2EA5, 0x722B}, {0x2EA6, 0x4E2C}, {0x2EA7, 0x725B},
    {0x2EA8, 0x72AD}, {0x2EA9, 0x738B}, {0x2EAB, 0x76EE}, {0x2EAC, 0x793A}, {0x2EAD, 0x793B}, {0x2EAF, 0x7CF9},
    {0x2EB0, 0x7E9F}, {0x2EB1, 0x7F53}, {0x2EB2, 0x7F52}, {0x2EB3, 0x34C1}, {0x2EB4, 0x5197}, {0x2EB6, 0x7F8A},
    {0x2EB9, 0x8002}, {0x2EBA, 0x8080}, {0x2EBB, 0x807F}, {0x2EBC, 0x8089}, {0x2EBE, 0x8279}, {0x2EBF, 0x8279},
    {0x2EC0, 0x8279}, {0x2EC1, 0x864E}, {0x2EC2, 0x8864}, {0x2EC3, 0x8980}, {0x2EC4, 0x897F}, {0x2EC5, 0x89C1},
    {0x2EC6, 0x89D2}, {0x2EC8, 0x8BA0}, {0x2EC9, 0x8D1D}, {0x2ECB, 0x8F66}, {0x2ECC, 0x8FB6}, {0x2ECD, 0x8FB6},
    {0x2ECE, 0x8FB6}, {0x2ECF, 0x9091}, {0x2ED0, 0x9485}, {0x2ED1, 0x9577}, {0x2ED2, 0x9578}, {0x2ED3, 0x957F},
    {0x2ED4, 0x95E8}, {0x2ED6, 0x961D}, {0x2ED7, 0x96E8}, {0x2ED8, 0x9752}, {0x2ED9, 0x97E6}, {0x2EDA, 0x9875},
    {0x2EDB, 0x98CE}, {0x2EDC, 0x98DE}, {0x2EDD, 0x98DF}, {0x2EDF, 0x98E0}, {0x2EE0, 0x9963}, {0x2EE2, 0x9A6C},
    {0x2EE3, 0x9AA8}, {0x2EE4, 0x9B3C}, {0x2EE5, 0x9C7C}, {0x2EE6, 0x9E1F}, {0x2EE7, 0x5364}, {0x2EE8, 0x9EA6},
    {0x2EE9, 0x9EC4}, {0x2EEA, 0x9EFE}, {0x2EEB, 0x6589}, {0x2EEC, 0x9F50}, {0x2EED, 0x6B6F}, {0x2EEE, 0x9F7F},
    {0x2EEF, 0x7ADC}, {0x2EF0, 0x9F99}, {0x2EF1, 0x9F9C}, {0x2EF2, 0x4E80}, {0x2EF3, 0x9F9F},
};

char32_t SupplementIdeograph(char32_t radical)
{
    const auto* end = std::end(kSupplementIdeographs);
    const auto* found = std::lower_bound(std::begin(kSupplementIdeographs), end, radical,
                                         [](const RadicalIdeograph& row, char32_t key) { return row.radical < key; });
    return found != end && found->radical == radical ? found->ideograph : radical;
}

bool IsCjkRadical(char32_t codePoint)
{
    // CJK Radicals Supplement and Kangxi Radicals.
    return codePoint >= 0x2E80 && codePoint <= 0x2FDF;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads "<XXXX>" (exactly four hex digits) at `at`; -1 when something else stands there.
int ReadHex4(const QByteArray& data, qsizetype at)
{
    if (at + 6 > data.size() || data[at] != '<' || data[at + 5] != '>')
        return -1;
    int value = 0;
    for (int i = 1; i <= 4; ++i) {
        const int digit = HexValue(data[at + i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

void WriteHex4(QByteArray& data, qsizetype at, int value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    for (int i = 4; i >= 1; --i) {
        data[at + i] = kDigits[value & 0xF];
        value >>= 4;
    }
}

// Replaces a destination "<XXXX>" at `at` when it names a look-alike; true when it did.
bool RepairDestination(QByteArray& data, qsizetype at)
{
    const int value = ReadHex4(data, at);
    if (value < 0)
        return false;
    const char32_t printed = PrintedCharacterFor(static_cast<char32_t>(value));
    if (printed == static_cast<char32_t>(value) || printed > 0xFFFF)
        return false;
    WriteHex4(data, at, static_cast<int>(printed));
    return true;
}

qsizetype SkipSpaces(const QByteArray& data, qsizetype at, qsizetype end)
{
    while (at < end && (data[at] == ' ' || data[at] == '\n' || data[at] == '\r' || data[at] == '\t'))
        ++at;
    return at;
}

// A replacement that changes the file's length, made after the in-place ones.
struct Edit
{
    qsizetype at = 0;
    qsizetype length = 0;
    QByteArray text;
};

QByteArray Hex4(int value)
{
    QByteArray text("<0000>");
    WriteHex4(text, 0, value);
    return text;
}

// A run "<first> <last> <dst>" maps glyph first + i to dst + i. When a look-alike falls in it, the run is rewritten
// as a list of destinations, which is longer.
void ExpandRun(qsizetype lineStart, qsizetype lineEnd, int first, int last, int destination, QVector<Edit>& edits)
{
    bool lookAlike = false;
    QByteArray list = Hex4(first) + ' ' + Hex4(last) + " [";
    for (int glyph = first; glyph <= last; ++glyph) {
        const char32_t code = static_cast<char32_t>(destination + glyph - first);
        const char32_t printed = PrintedCharacterFor(code);
        lookAlike |= printed != code && printed <= 0xFFFF;
        list += Hex4(static_cast<int>(printed <= 0xFFFF ? printed : code)) + ' ';
    }
    list += ']';
    if (lookAlike)
        edits.append({lineStart, lineEnd - lineStart, list});
}

// One "N beginbfrange ... endbfrange" block: lines "<first> <last> <dst>" or "<first> <last> [<dst> ...]".
int RepairRanges(QByteArray& data, qsizetype at, qsizetype end, QVector<Edit>& edits)
{
    int changed = 0;
    while (true) {
        at = SkipSpaces(data, at, end);
        const qsizetype lineStart = at;
        const int first = ReadHex4(data, at);
        if (first < 0)
            return changed;
        at = SkipSpaces(data, at + 6, end);
        const int last = ReadHex4(data, at);
        if (last < 0)
            return changed;
        at = SkipSpaces(data, at + 6, end);
        if (at < end && data[at] == '[') {
            at = SkipSpaces(data, at + 1, end);
            while (at < end && data[at] == '<') {
                changed += RepairDestination(data, at);
                at = SkipSpaces(data, at + 6, end);
            }
            if (at >= end || data[at] != ']')
                return changed;
            ++at;
        } else if (first == last) {
            changed += RepairDestination(data, at);
            at += 6;
        } else {
            const int destination = ReadHex4(data, at);
            if (destination < 0 || last < first)
                return changed;
            const qsizetype before = edits.size();
            ExpandRun(lineStart, at + 6, first, last, destination, edits);
            changed += edits.size() > before ? 1 : 0;
            at += 6;
        }
    }
}

// One "N beginbfchar ... endbfchar" block: lines "<glyph> <dst>".
int RepairChars(QByteArray& data, qsizetype at, qsizetype end, QVector<Edit>&)
{
    int changed = 0;
    while (true) {
        at = SkipSpaces(data, at, end);
        if (ReadHex4(data, at) < 0)
            return changed;
        at = SkipSpaces(data, at + 6, end);
        if (ReadHex4(data, at) < 0)
            return changed;
        changed += RepairDestination(data, at);
        at += 6;
    }
}

int RepairBlocks(QByteArray& data, qsizetype from, qsizetype to, const char* begin, const char* finish,
                 int (*repair)(QByteArray&, qsizetype, qsizetype, QVector<Edit>&), QVector<Edit>& edits)
{
    int changed = 0;
    qsizetype at = from;
    while ((at = data.indexOf(begin, at)) >= 0 && at < to) {
        const qsizetype start = at + static_cast<qsizetype>(std::strlen(begin));
        const qsizetype end = data.indexOf(finish, start);
        if (end < 0 || end > to)
            break;
        changed += repair(data, start, end, edits);
        at = end;
    }
    return changed;
}

qsizetype ReadNumber(const QByteArray& data, qsizetype at, qsizetype* value)
{
    qsizetype end = at;
    *value = 0;
    while (end < data.size() && data[end] >= '0' && data[end] <= '9')
        *value = *value * 10 + (data[end++] - '0');
    return end > at ? end : -1;
}

// The edit that gives the stream holding `at` its new direct length; false when the stream's dictionary does not
// state it as a plain number.
bool LengthEdit(const QByteArray& pdf, qsizetype at, qsizetype growth, Edit& edit)
{
    const qsizetype stream = pdf.lastIndexOf("stream", at);
    const qsizetype key = pdf.lastIndexOf("/Length ", stream);
    if (stream < 0 || key < 0 || pdf.lastIndexOf("obj", stream) > key)
        return false;
    const qsizetype digits = key + 8;
    qsizetype length = 0;
    const qsizetype end = ReadNumber(pdf, digits, &length);
    if (end < 0 || (pdf[end] != ' ' && pdf[end] != '>' && pdf[end] != '/' && pdf[end] != '\n'))
        return false;
    edit = {digits, end - digits, QByteArray::number(length + growth)};
    return true;
}

// Applies edits that change the file's length, and moves every offset of the cross-reference table and of
// "startxref" with them. Leaves the file as it was and returns false when its structure is not the plain one Qt
// writes (one table, direct stream lengths).
bool ApplyEdits(QByteArray& pdf, const QVector<Edit>& edits)
{
    const qsizetype startKey = pdf.lastIndexOf("startxref");
    qsizetype tableAt = 0;
    if (startKey < 0 || ReadNumber(pdf, SkipSpaces(pdf, startKey + 9, pdf.size()), &tableAt) < 0 ||
        !pdf.mid(tableAt, 4).startsWith("xref"))
        return false;
    QVector<Edit> all = edits;
    for (const Edit& edit : edits) {
        Edit length;
        if (!LengthEdit(pdf, edit.at, edit.text.size() - edit.length, length))
            return false;
        all.append(length);
    }
    // Several runs in one stream: one length edit holding their sum (only length edits can share a place).
    std::sort(all.begin(), all.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    QVector<Edit> merged;
    for (const Edit& edit : all) {
        if (!merged.isEmpty() && merged.last().at == edit.at && merged.last().length == edit.length) {
            const qsizetype original = pdf.mid(edit.at, edit.length).toLongLong();
            merged.last().text =
                QByteArray::number(merged.last().text.toLongLong() + edit.text.toLongLong() - original);
            continue;
        }
        merged.append(edit);
    }
    const auto moved = [&](qsizetype offset) {
        qsizetype shift = 0;
        for (const Edit& edit : merged) {
            if (edit.at + edit.length <= offset)
                shift += edit.text.size() - edit.length;
        }
        return offset + shift;
    };

    // The table: "xref", "0 COUNT", then COUNT entries of 20 bytes, "OOOOOOOOOO GGGGG n" and a two-byte line end.
    qsizetype at = SkipSpaces(pdf, tableAt + 4, pdf.size());
    qsizetype firstObject = 0;
    qsizetype count = 0;
    at = ReadNumber(pdf, at, &firstObject);
    if (at < 0 || (at = ReadNumber(pdf, at + 1, &count)) < 0)
        return false;
    at = SkipSpaces(pdf, at, pdf.size());
    if (at + count * 20 > pdf.size())
        return false;
    QVector<std::pair<qsizetype, qsizetype>> entries; // where the entry stands, the offset it holds
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype entry = at + i * 20;
        qsizetype offset = 0;
        if (ReadNumber(pdf, entry, &offset) != entry + 10)
            return false;
        if (pdf[entry + 17] == 'n')
            entries.append({entry, offset});
    }

    QByteArray result;
    result.reserve(pdf.size() + 1024);
    qsizetype copied = 0;
    for (const Edit& edit : merged) {
        result += pdf.mid(copied, edit.at - copied);
        result += edit.text;
        copied = edit.at + edit.length;
    }
    result += pdf.mid(copied);
    for (const auto& [entry, offset] : entries) {
        const QByteArray text = QByteArray::number(moved(offset)).rightJustified(10, '0');
        result.replace(moved(entry), 10, text);
    }
    const qsizetype newStartKey = moved(startKey);
    const qsizetype digits = SkipSpaces(result, newStartKey + 9, result.size());
    qsizetype unused = 0;
    const qsizetype digitsEnd = ReadNumber(result, digits, &unused);
    result.replace(digits, digitsEnd - digits, QByteArray::number(moved(tableAt)));
    pdf = result;
    return true;
}

} // namespace

char32_t PrintedCharacterFor(char32_t codePoint)
{
    switch (codePoint) {
    case kTab:
        return kSpace;
    case kEmSpace:
        return kIdeographicSpace;
    case kFigureDash:
        return kEnDash;
    default:
        break;
    }
    if (codePoint > 0xFFFF)
        return codePoint;
    if (codePoint < 0x2F00 && IsCjkRadical(codePoint))
        return SupplementIdeograph(codePoint);
    // Simplified Chinese fonts draw the door radical ⼾ as 户, not as the 戶 it decomposes to.
    if (codePoint == 0x2F3E)
        return 0x6237;
    const QChar character(static_cast<char16_t>(codePoint));
    // The Kangxi radicals and the old angle brackets decompose to exactly one character, the one a Chinese text
    // uses.
    if (IsCjkRadical(codePoint) || codePoint == 0x2329 || codePoint == 0x232A) {
        const QString decomposed = character.decomposition();
        if (decomposed.size() == 1)
            return decomposed.at(0).unicode();
    }
    return codePoint;
}

int RepairToUnicodeMaps(QByteArray& pdf)
{
    // A to-Unicode map is a stream of its own; only such streams are touched, never page content or font data.
    static const char kMapName[] = "/CMapName /Adobe-Identity-UCS";
    int changed = 0;
    QVector<Edit> edits;
    qsizetype at = 0;
    while ((at = pdf.indexOf(kMapName, at)) >= 0) {
        const qsizetype end = pdf.indexOf("endcmap", at);
        if (end < 0)
            break;
        changed += RepairBlocks(pdf, at, end, "beginbfrange", "endbfrange", RepairRanges, edits);
        changed += RepairBlocks(pdf, at, end, "beginbfchar", "endbfchar", RepairChars, edits);
        at = end;
    }
    if (!edits.isEmpty() && !ApplyEdits(pdf, edits))
        changed -= static_cast<int>(edits.size());
    return changed;
}
