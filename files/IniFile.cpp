/*
 * Holds a document's text in one string and describes it as sections of entries whose spans point
 * into that string, so unchanged lines are written back as read, apart from line endings. Read
 * checks the file, Parse decodes the bytes and ParseText splits them into headers, key lines and
 * runs of other lines. WriteString never edits text in place: it appends the new line and repoints
 * or inserts an entry. Serialize walks sections and entries in order, ends each line with CRLF and
 * encodes.
 */
#include "files/IniFile.h"

#include "base/FileReading.h"
#include "base/FileWriting.h"
#include "lang/Language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool IsBlank(QChar c)
{
    return c.isSpace();
}

QStringView Trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Runs of foreign lines keep the line breaks they were read with; the file is written with CRLF throughout.
void AppendWithCrLf(QString& out, QStringView text)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone LF gains a CR before it, while one already preceded by CR is left alone, so a run
        // read with CRLF is not doubled: "a\nb" becomes "a\r\nb\r\n".
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) {
            out += text.mid(from, i - from);
            out += u'\r';
            from = i;
        }
    }
    out += text.mid(from);
    out += QStringLiteral("\r\n");
}

} // namespace

bool IniFile::Parse(const QByteArray& bytes, Scope scope)
{
    // Every piece of state is reset before decoding, so a failed parse leaves an empty document
    // and no section index cached from the old text.
    m_sections.clear();
    m_lastSection = -1;
    m_text.clear();
    DecodedText decoded;
    if (!DecodeText(bytes, decoded) || decoded.text.contains(QChar(u'\0'))) {
        m_encoding = IniEncoding::Utf16LE;
        return false;
    }
    m_text = decoded.text;
    // Bytes that carry no sign of an encoding are written back in the encoding of every new file.
    m_encoding = decoded.asciiOnly ? IniEncoding::Utf16LE : decoded.encoding;
    ParseText(scope);
    return true;
}

void IniFile::ParseText(Scope scope)
{
    const QStringView text(m_text);
    const qsizetype n = text.size();
    qsizetype pos = 0;
    bool previousWasRun = false;
    // Each span indexes m_text; lines are split at LF, and a CR just before the LF is left out of
    // the content, so LF and CRLF files parse alike.
    while (pos < n) {
        qsizetype lineEnd = text.indexOf(u'\n', pos);
        if (lineEnd < 0)
            lineEnd = n;
        qsizetype contentEnd = lineEnd;
        if (contentEnd > pos && text[contentEnd - 1] == u'\r')
            --contentEnd;
        const QStringView line = text.mid(pos, contentEnd - pos);
        const Span span{pos, contentEnd};
        pos = lineEnd + 1;

        qsizetype first = 0;
        while (first < line.size() && IsBlank(line[first]))
            ++first;
        if (first < line.size() && line[first] == u'[') {
            // The last ']' closes the header, so "[a]b]" names "a]b"; text after it stays in the
            // header span but not in the name.
            const qsizetype close = line.lastIndexOf(u']');
            if (close > first) {
                const bool haveNamedSection = !m_sections.isEmpty() && m_sections.constLast().hasHeader;
                // In FirstSection scope, parsing stops at the second header; the headerless lines
                // before the first header do not count as a section here.
                if (scope == Scope::FirstSection && haveNamedSection)
                    return;
                Section section;
                section.hasHeader = true;
                section.header = span;
                section.name = {span.begin + first + 1, span.begin + close};
                m_sections.append(section);
                previousWasRun = false;
                continue;
            }
        }
        if (m_sections.isEmpty())
            m_sections.append(Section());
        QVector<Entry>& entries = m_sections.last().entries;
        const qsizetype eq = line.indexOf(u'=');
        // Any line holding '=' is a key, one starting with ';' included, and the key ends at the
        // first '='.
        if (eq >= 0) {
            entries.append(Entry{span, span.begin + eq});
            previousWasRun = false;
        } else if (previousWasRun) {
            // Consecutive non-key lines become one entry whose span runs over the breaks between
            // them, so "; a\n\n; b" is a single entry.
            entries.last().line.end = span.end;
        } else {
            entries.append(Entry{span, -1});
            previousWasRun = true;
        }
    }
}

QByteArray IniFile::Serialize() const
{
    QString out;
    out.reserve(m_text.size() + m_sections.size() * 2 + 64);
    // Entries are written in list order, not in m_text order, so lines appended by WriteString
    // land where their entries stand.
    for (const Section& section : m_sections) {
        if (section.hasHeader)
            AppendWithCrLf(out, View(section.header));
        for (const Entry& entry : section.entries)
            AppendWithCrLf(out, View(entry.line));
    }
    return EncodeText(out, m_encoding);
}

IniFile::ReadResult IniFile::Read(const QString& fileName, QString* error, Scope scope)
{
    // Emptying the document first means every result other than Loaded leaves it empty, and a
    // missing file is later written as UTF-16LE.
    Parse(QByteArray());
    const QFileInfo info(fileName);
    if (!info.exists())
        return ReadResult::Missing;
    QFile file(fileName);
    if (!info.isFile()) {
        if (error)
            *error = Translate(QStringLiteral("文件不是文本文件。"));
        return ReadResult::Failed;
    }
    const auto tooLarge = [error]() {
        if (error)
            *error = Translate(QStringLiteral("文件太大（超过 %1 MB），不是本程序保存的文件。"))
                         .arg(kMaxFileSize / (1024 * 1024));
        return ReadResult::Failed;
    };
    // Checked before reading: a huge (or sparse) file would otherwise be read whole into memory.
    if (info.size() > kMaxFileSize)
        return tooLarge();
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return ReadResult::Failed;
    }
    const QByteArray bytes = ReadAtMost(file, kMaxFileSize);
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return ReadResult::Failed;
    }
    if (bytes.size() > kMaxFileSize)
        return tooLarge();
    if (!Parse(bytes, scope)) {
        if (error)
            *error = Translate(QStringLiteral("文件不是文本文件。"));
        return ReadResult::Failed;
    }
    return ReadResult::Loaded;
}

bool IniFile::Write(const QString& fileName, QString* error) const
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = Translate(QStringLiteral("无法创建文件夹“%1”。")).arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return WriteWholeFile(fileName, Serialize(), error);
}

QStringList IniFile::SectionNames() const
{
    QStringList names;
    for (const Section& section : m_sections) {
        if (section.hasHeader)
            names.append(View(section.name).toString());
    }
    return names;
}

QString IniFile::SectionText(const QString& section) const
{
    const int s = FindSection(section);
    if (s < 0)
        return QString();
    QString out;
    AppendWithCrLf(out, View(m_sections[s].header));
    for (const Entry& entry : m_sections[s].entries)
        AppendWithCrLf(out, View(entry.line));
    return out;
}

QStringView IniFile::KeyOf(const Entry& entry) const
{
    // The text before '=' with outer blanks cut, so the line " Key = v" matches the key "key" in
    // FindKey.
    return Trimmed(View({entry.line.begin, entry.eq}));
}

int IniFile::FindSection(QStringView name) const
{
    // Writing many keys in a row looks up the same section each time; sections are only ever appended, so the
    // first match found for a name stays the first match.
    if (m_lastSection >= 0 && m_lastSectionName.compare(name, Qt::CaseInsensitive) == 0)
        return m_lastSection;
    for (int i = 0; i < m_sections.size(); ++i) {
        // Names compare without regard to case, and the headerless leading section never matches,
        // not even an empty name.
        if (m_sections[i].hasHeader && View(m_sections[i].name).compare(name, Qt::CaseInsensitive) == 0) {
            m_lastSection = i;
            m_lastSectionName = name.toString();
            return i;
        }
    }
    return -1;
}

int IniFile::FindKey(const Section& section, QStringView key) const
{
    // Only the first matching key is found, so a key repeated in a section reads and writes its
    // first line.
    for (int i = 0; i < section.entries.size(); ++i) {
        const Entry& entry = section.entries[i];
        if (entry.eq >= 0 && KeyOf(entry).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const int s = FindSection(section);
    if (s < 0)
        return def;
    const Section& found = m_sections[s];
    const int k = FindKey(found, key);
    if (k < 0)
        return def;
    const Entry& entry = found.entries[k];
    // The value runs from just after the first '=' to the end of the line, so "a=b=c" reads "b=c".
    return DecodeValue(View({entry.eq + 1, entry.line.end}));
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    bool ok = false;
    const int value = ReadString(section, key).toInt(&ok);
    return ok ? value : def;
}

IniFile::Span IniFile::Append(const QString& text)
{
    // m_text only grows, so spans taken earlier stay valid.
    const qsizetype begin = m_text.size();
    m_text += text;
    return {begin, m_text.size()};
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    int s = FindSection(section);
    if (s < 0) {
        QString name = section;
        // The name is cleaned only for the new header, so the header stays on one line.
        name.replace(u'\r', u' ').replace(u'\n', u' ').remove(QChar(u'\0'));
        Section added;
        added.hasHeader = true;
        added.header = Append(QStringLiteral("[%1]").arg(name));
        added.name = {added.header.begin + 1, added.header.end - 1};
        m_sections.append(added);
        s = static_cast<int>(m_sections.size()) - 1;
    }
    Section& target = m_sections[s];
    const QString encoded = EncodeValue(value);
    const int k = FindKey(target, key);
    if (k >= 0) {
        Entry& entry = target.entries[k];
        // The existing key text, with its original case and the blanks before '=', is kept:
        // rewriting " Key =old" with "new" gives " Key =new" in the same place.
        const QString keyPart = View({entry.line.begin, entry.eq}).toString();
        entry.line = Append(keyPart + u'=' + encoded);
        entry.eq = entry.line.begin + keyPart.size();
        return;
    }
    // A new key follows the section's last key, before any blank lines or comments that close the section.
    int insertAt = 0;
    // With no key in the section, insertAt stays 0, so the new key goes before any comment lines
    // the section holds.
    for (int i = static_cast<int>(target.entries.size()) - 1; i >= 0; --i) {
        if (target.entries[i].eq >= 0) {
            insertAt = i + 1;
            break;
        }
    }
    Entry entry;
    entry.line = Append(key + u'=' + encoded);
    entry.eq = entry.line.begin + key.size();
    target.entries.insert(insertAt, entry);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

QString IniFile::DecodeValue(QStringView raw)
{
    QStringView value = Trimmed(raw);
    // Only a matching pair comes off after trimming: a raw "a b" gives a b, while 'x" stays as
    // read.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.toString();
}

QString IniFile::EncodeValue(const QString& value)
{
    QString text = value;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    // A NUL character would make the whole file unreadable as text.
    text.remove(QChar(u'\0'));
    if (text.isEmpty())
        return text;
    const QChar first = text.front();
    const QChar last = text.back();
    const bool quoted = text.size() >= 2 && (first == u'"' || first == u'\'') && last == first;
    // A value with outer blanks, or one already starting and ending with the same quotation mark,
    // is wrapped in double quotes so DecodeValue gives it back unchanged.
    if (IsBlank(first) || IsBlank(last) || quoted)
        return u'"' + text + u'"';
    return text;
}
