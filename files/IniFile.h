#pragma once

#include "files/TextEncoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// How the text of an INI file is stored on disk; every new file is UTF-16LE with a byte-order mark.
using IniEncoding = TextEncoding;

// An INI document with the behaviour of the Windows private-profile functions that our files rely on: sections in
// file order, keys kept in the order of their first writing, an existing key updated where it stands, a new section
// appended at the end, section and key names matched without regard to case, values read without their outer blanks
// and one pair of enclosing quotation marks. Lines that are not keys (comments, blank lines, foreign text) are kept
// as they stand. Lines end with CRLF when written; LF and CRLF are read.
//
// A file read from disk keeps its encoding when it is written back; a new or empty file, and one that holds nothing
// but ASCII (and so carries no sign of its encoding), is written as UTF-16LE with a byte-order mark.
class IniFile final
{
public:
    // How much of a file to parse: reading an experiment needs its first section only.
    enum class Scope { Whole, FirstSection };
    enum class ReadResult { Loaded, Missing, Failed };

    IniFile() = default;

    // Decodes and parses bytes, replacing what the document held. Returns false, leaving the document empty, when
    // the bytes are not text (they hold a NUL character).
    bool Parse(const QByteArray& bytes, Scope scope = Scope::Whole);
    QByteArray Serialize() const;

    // Experiment files of a full plate are a few kilobytes; a folder's worth of experiments in one file stays far
    // below this. Larger files are not read.
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

    // Missing: there is no such file; the document is empty. Failed: the file exists but could not be read, is not
    // a regular file, is larger than kMaxFileSize or is not text; error receives the reason.
    ReadResult Read(const QString& fileName, QString* error, Scope scope = Scope::Whole);
    // Writes the whole document beside the file and renames it into place, creating missing folders first, so the
    // old file stays intact when anything fails, a full disk included. Returns false with the reason in error.
    bool Write(const QString& fileName, QString* error) const;

    QStringList SectionNames() const;
    // The lines of the first section of that name as they stand, its header included, each ended by CRLF; empty
    // when there is no such section.
    QString SectionText(const QString& section) const;
    QString ReadString(const QString& section, const QString& key, const QString& def = QString()) const;
    // The value as a whole decimal number; def when the key is missing or its value is not one.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);

    IniEncoding Encoding() const { return m_encoding; }
    void SetEncoding(IniEncoding encoding) { m_encoding = encoding; }

    // The reading rule for a raw value: outer blanks, then one pair of enclosing ' or " removed.
    static QString DecodeValue(QStringView raw);
    // The writing form of a value that DecodeValue turns back into it; line breaks become blanks and NUL characters
    // are dropped.
    static QString EncodeValue(const QString& value);

private:
    // Text of the document is held once; lines refer to ranges of it. Rewritten lines are appended to it.
    struct Span
    {
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    // One key line, or a run of consecutive lines that are not keys (eq < 0), kept with their own line breaks.
    struct Entry
    {
        Span line;
        qsizetype eq = -1;
    };
    struct Section
    {
        bool hasHeader = false; // false only for the lines before the first header
        Span header;
        Span name;
        QVector<Entry> entries;
    };

    QStringView View(Span span) const { return QStringView(m_text).mid(span.begin, span.end - span.begin); }
    QStringView KeyOf(const Entry& entry) const;
    int FindSection(QStringView name) const;
    int FindKey(const Section& section, QStringView key) const;
    Span Append(const QString& text);
    void ParseText(Scope scope);

    QString m_text;
    QVector<Section> m_sections;
    IniEncoding m_encoding = IniEncoding::Utf16LE;
    mutable int m_lastSection = -1;
    mutable QString m_lastSectionName;
};
