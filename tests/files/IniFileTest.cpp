/*
 * Tests IniFile parsing, lookup, writing and serialization against byte fixtures and files on
 * disk. One parameterised suite round-trips typed values through each writable encoding. Another
 * detects the encoding of byte fixtures, then writes, reparses and checks that the encoding is
 * kept. Further tests cover the Windows-style reading rules, in-place updates, refused input, the
 * size cap, the first-section scope, and reading and writing files on disk. Every fixture goes
 * through Parsed, which reports a failed Parse as a test failure.
 */
#include "files/IniFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

QByteArray Gb18030(const QString& text)
{
    // Produces GB18030 bytes with no byte order mark, so the detection case must recognise the
    // encoding from the content alone.
    return QStringEncoder("GB18030")(text);
}

// The parse result goes through EXPECT_TRUE rather than ASSERT, so a refused fixture marks the
// test failed but still returns the IniFile and lets the later checks run.
IniFile Parsed(const QByteArray& bytes, IniFile::Scope scope = IniFile::Scope::Whole)
{
    IniFile ini;
    EXPECT_TRUE(ini.Parse(bytes, scope));
    return ini;
}

// Values a user can type, and the value they must read back as.
struct ValueCase
{
    const char* name;
    QString written;
    QString read;
};

const QVector<ValueCase>& ValueCases()
{
    // The blank and quote cases must come back unchanged even though reading trims blanks and
    // strips a matching quote pair, so the writer has to protect them. Each line break, with
    // "\r\n" counting as one, reads back as a single space, and NUL characters are dropped.
    static const QVector<ValueCase> cases = {
        {"plain", QStringLiteral("abc"), QStringLiteral("abc")},
        {"empty", QString(), QString()},
        {"chinese", QStringLiteral("岱禾 猪瘟抗体检测试剂盒（阻断）"),
         QStringLiteral("岱禾 猪瘟抗体检测试剂盒（阻断）")},
        {"outer_blanks", QStringLiteral("  two sides \t"), QStringLiteral("  two sides \t")},
        {"ideographic_blank", QStringLiteral("\u3000全角"), QStringLiteral("\u3000全角")},
        {"double_quoted", QStringLiteral("\"quoted\""), QStringLiteral("\"quoted\"")},
        {"single_quoted", QStringLiteral("'quoted'"), QStringLiteral("'quoted'")},
        {"two_quotes", QStringLiteral("\"\""), QStringLiteral("\"\"")},
        {"one_quote", QStringLiteral("\""), QStringLiteral("\"")},
        {"inner_quotes", QStringLiteral("a \"b\" c"), QStringLiteral("a \"b\" c")},
        {"equals_and_brackets", QStringLiteral("[x]=y;z"), QStringLiteral("[x]=y;z")},
        {"outside_bmp", QStringLiteral("😀𠀀"), QStringLiteral("😀𠀀")},
        {"line_breaks", QStringLiteral("one\r\ntwo\nthree\rfour"), QStringLiteral("one two three four")},
        {"line_break_at_end", QStringLiteral("end\n"), QStringLiteral("end ")},
        {"nul_dropped", QString::fromUtf16(u"a\0b", 3), QStringLiteral("ab")},
    };
    return cases;
}

class IniEncodingTest : public ::testing::TestWithParam<IniEncoding>
{
};

// Reading uses "missing" as the default, so an absent key fails as a mismatch, and the empty case
// must show a present empty value.
TEST_P(IniEncodingTest, EveryTypedValueReadsBack)
{
    IniFile ini;
    ini.SetEncoding(GetParam());
    for (const ValueCase& c : ValueCases())
        ini.WriteString(QStringLiteral("S"), QString::fromLatin1(c.name), c.written);

    // Parse runs with the whole-file scope and no encoding hint, so the encoding must be
    // recognised from the serialized bytes.
    const IniFile back = Parsed(ini.Serialize());
    EXPECT_EQ(back.Encoding(), GetParam());
    for (const ValueCase& c : ValueCases())
        EXPECT_EQ(back.ReadString(QStringLiteral("S"), QString::fromLatin1(c.name), QStringLiteral("missing")), c.read)
            << c.name;
}

std::string EncodingName(const ::testing::TestParamInfo<IniEncoding>& info)
{
    // The name is looked up by the enum's integer value, so each instantiated value must convert
    // to 0 through 4 in the order listed here.
    static const char* const names[] = {"Utf16LE", "Utf16BE", "Utf8", "Utf8Bom", "Gb18030"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Encodings, IniEncodingTest,
                         ::testing::Values(IniEncoding::Utf16LE, IniEncoding::Utf16BE, IniEncoding::Utf8,
                                           IniEncoding::Utf8Bom, IniEncoding::Gb18030),
                         EncodingName);

// A fresh IniFile serializes as UTF-16LE with the FF FE mark and CRLF after every line, the last
// one included.
TEST(IniFile, NewDocumentIsUtf16WithMarkAndCrLf)
{
    IniFile ini;
    ini.WriteString(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("中"));
    ini.WriteString(QStringLiteral("B"), QStringLiteral("n"), QStringLiteral("1"));
    const QByteArray bytes = ini.Serialize();
    // ASSERT stops the test here, so mid(2) only ever strips a mark that is actually present.
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2)), QStringLiteral("[B]\r\nk=中\r\nn=1\r\n"));
}

TEST(IniFile, ReadingFollowsTheWindowsRules)
{
    // The orphan key comes before any header and is unreachable. Names match case-insensitively,
    // and blanks around keys and values are trimmed. A matching quote pair is removed after
    // trimming, but an unmatched quote is kept. For a repeated key the first one wins, and
    // integers accept surrounding blanks but reject trailing letters.
    const IniFile ini = Parsed("; comment\n"
                               "orphan=before any section\n"
                               "[First]\n"
                               "  Key  =   spaced value   \n"
                               "Quoted=  \" kept blanks \"  \n"
                               "Single='x'\n"
                               "Unbalanced=\"open\n"
                               "Int = -1 \n"
                               "Bad=12x\n"
                               "key=second key of the same name\n"
                               "[second]\r\n"
                               "Key=from second\r\n"
                               "[FIRST]\n"
                               "Key=duplicate section\n");
    // The repeated header "FIRST" is listed as a section of its own, yet lookups still find the
    // values of the first "First".
    EXPECT_EQ(ini.SectionNames(), QStringList({"First", "second", "FIRST"}));
    EXPECT_EQ(ini.ReadString("first", "KEY"), "spaced value");
    EXPECT_EQ(ini.ReadString("First", "Quoted"), " kept blanks ");
    EXPECT_EQ(ini.ReadString("First", "Single"), "x");
    EXPECT_EQ(ini.ReadString("First", "Unbalanced"), "\"open");
    EXPECT_EQ(ini.ReadString("SECOND", "key"), "from second");
    EXPECT_EQ(ini.ReadString("First", "missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("nowhere", "Key", "def"), "def");
    // Even an empty section name cannot reach a line that comes before every header.
    EXPECT_EQ(ini.ReadString("", "orphan", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("First", "Int", 5), -1);
    EXPECT_EQ(ini.ReadInteger("First", "Bad", 5), 5);
    EXPECT_EQ(ini.ReadInteger("First", "Key", 5), 5);
    EXPECT_EQ(ini.ReadInteger("First", "missing", 5), 5);
}

TEST(IniFile, SectionHeaderEndsAtTheLastBracket)
{
    // Leading blanks before a header are allowed, and the name runs up to the last ']'. "[x=1" has
    // no closing bracket, so it becomes the key "[x" in the current section, and "[]" names an
    // empty section.
    const IniFile ini = Parsed("  [a]b] \n[x=1\n[]\n");
    EXPECT_EQ(ini.SectionNames(), QStringList({"a]b", ""}));
    EXPECT_EQ(ini.ReadString("a]b", "[x"), "1");
}

TEST(IniFile, UpdatesInPlaceAndAppendsNewSectionsAtTheEnd)
{
    // Line endings are mixed, but the expected output has CRLF everywhere, so Serialize rewrites
    // every line ending.
    IniFile ini = Parsed("[One]\r\n"
                         "; note\r\n"
                         "a=1\r\n"
                         "B=2\r\n"
                         "\r\n"
                         "[Two]\n"
                         "c=3\n");
    // The key matches "B" case-insensitively, and the value is replaced while the original
    // spelling "B" is kept.
    ini.WriteString("one", "b", "two");
    // The new key is expected after "B=two" and before the blank line, so it goes after the
    // section's last key rather than at the very end of the section.
    ini.WriteString("ONE", "new", "x");
    // A section that does not exist yet is appended after all existing text, and later writes to
    // it go there too.
    ini.WriteString("Three", "d", "4");
    ini.WriteString("two", "C", "5");
    ini.WriteInteger("Three", "e", -1);
    // Plain UTF-8 without a mark lets fromUtf8 read the whole byte array directly.
    ini.SetEncoding(IniEncoding::Utf8);
    EXPECT_EQ(QString::fromUtf8(ini.Serialize()), "[One]\r\n"
                                                  "; note\r\n"
                                                  "a=1\r\n"
                                                  "B=two\r\n"
                                                  "new=x\r\n"
                                                  "\r\n"
                                                  "[Two]\r\n"
                                                  "c=5\r\n"
                                                  "[Three]\r\n"
                                                  "d=4\r\n"
                                                  "e=-1\r\n");
}

TEST(IniFile, RewritingAValueManyTimesKeepsOneLine)
{
    IniFile ini;
    for (int i = 0; i < 100; ++i)
        ini.WriteInteger("S", "k", i);
    const IniFile back = Parsed(ini.Serialize());
    EXPECT_EQ(back.ReadInteger("S", "k", -5), 99);
    // Two newlines mean only the header and one key line remain, however many times the key was
    // written.
    EXPECT_EQ(QString(QStringDecoder(QStringConverter::Utf16LE)(ini.Serialize().mid(2))).count(u'\n'), 2);
}

struct DetectCase
{
    const char* name;
    QByteArray bytes;
    IniEncoding encoding;
    // The encoding is the one detection must report, and writing must keep it.
    QString value; // of key k in section s
};

class IniDetectTest : public ::testing::TestWithParam<DetectCase>
{
};

TEST_P(IniDetectTest, DetectsAndKeepsTheEncoding)
{
    const DetectCase& c = GetParam();
    IniFile ini = Parsed(c.bytes);
    EXPECT_EQ(ini.Encoding(), c.encoding);
    EXPECT_EQ(ini.ReadString("s", "k"), c.value);

    // A non-ASCII value is written so the reserialized file proves the detected encoding can carry
    // it.
    ini.WriteString("s", "added", QStringLiteral("新值"));
    const IniFile back = Parsed(ini.Serialize());
    EXPECT_EQ(back.Encoding(), c.encoding);
    EXPECT_EQ(back.ReadString("s", "k"), c.value);
    EXPECT_EQ(back.ReadString("s", "added"), QStringLiteral("新值"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, IniDetectTest,
    ::testing::Values(DetectCase{"utf16le", QByteArray::fromHex("fffe5b0073005d000a006b003d002d4e"),
                                 IniEncoding::Utf16LE, QStringLiteral("中")},
                      DetectCase{"utf16le_truncated", QByteArray::fromHex("fffe5b0073005d000a006b003d00610062"),
                                 IniEncoding::Utf16LE, "a"},
                      DetectCase{"utf16be", QByteArray::fromHex("feff005b0073005d000a006b003d4e2d"),
                                 IniEncoding::Utf16BE, QStringLiteral("中")},
                      DetectCase{"utf8_bom", "\xEF\xBB\xBF[s]\nk=\xE4\xB8\xAD", IniEncoding::Utf8Bom,
                                 QStringLiteral("中")},
                      DetectCase{"utf8", "[s]\nk=\xE4\xB8\xAD\xE6\x96\x87", IniEncoding::Utf8, QStringLiteral("中文")},
                      DetectCase{"utf8_cut_inside_last_character", "[s]\nk=\xE4\xB8\xAD\nx=\xE6\x96", IniEncoding::Utf8,
                                 QStringLiteral("中")},
                      DetectCase{"gb18030", Gb18030(QStringLiteral("[s]\r\nk=岱禾生物 猪瘟\r\n")), IniEncoding::Gb18030,
                                 QStringLiteral("岱禾生物 猪瘟")},
                      DetectCase{"utf16le_without_mark", QByteArray::fromHex("5b0073005d000a006b003d002d4e"),
                                 IniEncoding::Utf16LENoMark, QStringLiteral("中")},
                      DetectCase{"utf16be_without_mark", QByteArray::fromHex("005b0073005d000a006b003d4e2d"),
                                 IniEncoding::Utf16BENoMark, QStringLiteral("中")},
                      DetectCase{"ascii_becomes_utf16", "[s]\nk=plain", IniEncoding::Utf16LE, "plain"},
                      DetectCase{"empty", QByteArray(), IniEncoding::Utf16LE, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// A file recognised as UTF-16 without a mark by its Latin text stays readable once Chinese text outweighs the Latin.
TEST(IniFile, UnmarkedUtf16StaysReadableWhateverIsWritten)
{
    for (const QByteArray& bytes : {QByteArray::fromHex("5b0073005d000a006b003d0061006200"),
                                    QByteArray::fromHex("005b0073005d000a006b003d00610062")}) {
        IniFile ini = Parsed(bytes);
        // Two hundred copies of one CJK character far outnumber the few Latin characters that made
        // the file recognisable.
        const QString written = QString(200, QChar(0x732A)); // 猪
        ini.WriteString("s", "added", written);
        const IniFile back = Parsed(ini.Serialize());
        EXPECT_EQ(back.ReadString("s", "k"), "ab");
        EXPECT_EQ(back.ReadString("s", "added"), written);
    }
}

TEST(IniFile, BytesWithNulAreNotText)
{
    IniFile ini;
    // A NUL byte among the bytes makes Parse fail and leaves no sections.
    EXPECT_FALSE(ini.Parse(QByteArray("[s]\nk=v\0\x01\x02", 10)));
    EXPECT_TRUE(ini.SectionNames().isEmpty());
    // This text carries a UTF-16LE mark, but its last code unit is zero, and it is refused all the
    // same.
    EXPECT_FALSE(ini.Parse(QByteArray("\xFF\xFE[\0s\0]\0\0\0", 10)));
    EXPECT_TRUE(ini.SectionNames().isEmpty());
}

// A huge file, a sparse one included, is refused before anything is read into memory.
TEST(IniFile, FilesBeyondTheCapAreRefusedUnread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("huge.ezz"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[s]\r\nk=v\r\n");
    // resize extends the file to one byte past the cap without writing the extra bytes, so only
    // the size check can refuse it.
    ASSERT_TRUE(file.resize(IniFile::kMaxFileSize + 1));
    file.close();

    QString error;
    IniFile ini;
    EXPECT_EQ(ini.Read(file.fileName(), &error), IniFile::ReadResult::Failed);
    EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << qPrintable(error);
    EXPECT_TRUE(ini.SectionNames().isEmpty());
}

TEST(IniFile, FirstSectionScopeStopsAtTheSecondHeader)
{
    // The orphan line before "[a]" is ignored, and parsing stops at "[b]", so its key is never
    // seen.
    const IniFile ini = Parsed("x=1\n[a]\nk=1\n[b]\nk=2\n", IniFile::Scope::FirstSection);
    EXPECT_EQ(ini.SectionNames(), QStringList({"a"}));
    EXPECT_EQ(ini.ReadString("a", "k"), "1");
}

TEST(IniFile, ReadAndWriteFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("sub/deeper/data.ini");
    QString error;
    IniFile ini;
    // A path that does not exist yet reports Missing rather than Failed.
    EXPECT_EQ(ini.Read(path, &error), IniFile::ReadResult::Missing);

    ini.WriteString("s", "k", "v");
    // Write creates the missing folders "sub/deeper" on the way to the file.
    ASSERT_TRUE(ini.Write(path, &error)) << qPrintable(error);
    IniFile back;
    ASSERT_EQ(back.Read(path, &error), IniFile::ReadResult::Loaded);
    EXPECT_EQ(back.ReadString("s", "k"), "v");

    // A folder is no file to read, and no file can be written where a folder stands or under a file.
    EXPECT_EQ(back.Read(dir.path(), &error), IniFile::ReadResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(ini.Write(dir.filePath("sub"), &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(ini.Write(path + "/below.ini", &error));
    EXPECT_FALSE(error.isEmpty());
    // The failed writes did not disturb the file that was saved before.
    ASSERT_EQ(back.Read(path, &error), IniFile::ReadResult::Loaded);
    EXPECT_EQ(back.ReadString("s", "k"), "v");
}

} // namespace
