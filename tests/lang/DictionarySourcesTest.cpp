// Read against the program's sources: every text handed to Translate has an English row, and every row lives with
// the lowest layer whose sources use its text, so whatever links a layer holds the rows of all the layer can show
// (lang/DictionaryTable.h). A failure names the file, the line and the row's right home.
#include "lang/DictionaryTable.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QStringList>

namespace {

struct SourceText
{
    QString text;
    int line = 0;
    bool translated = false; // the first argument of Translate(...)
};

bool HasChinese(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x2E80)
            return true;
    }
    return false;
}

// Reads one string literal whose opening quote is at `at`; returns its text with the common escapes undone and
// leaves `at` after the closing quote.
QString ReadLiteral(const QString& source, qsizetype& at)
{
    QString text;
    for (++at; at < source.size() && source.at(at) != u'"'; ++at) {
        if (source.at(at) != u'\\' || at + 1 == source.size()) {
            text += source.at(at);
            continue;
        }
        const QChar escaped = source.at(++at);
        switch (escaped.unicode()) {
        case 'n':
            text += u'\n';
            break;
        case 't':
            text += u'\t';
            break;
        case 'r':
            text += u'\r';
            break;
        default:
            text += escaped;
        }
    }
    ++at;
    return text;
}

bool EndsAsTranslateCall(const QString& code)
{
    QString compact = code.right(60);
    compact.remove(u' ').remove(u'\n').remove(u'\t');
    // The literal's own prefix (u"...", u8"...") stands between the call and its quote.
    for (const char* prefix : {"u8", "u", "U", "L"}) {
        if (compact.endsWith(QLatin1String(prefix))) {
            compact.chop(static_cast<qsizetype>(qstrlen(prefix)));
            break;
        }
    }
    for (const char* opening : {"Translate(", "Translate(QStringLiteral(", "Translate(QString::fromUtf16("}) {
        if (compact.endsWith(QLatin1String(opening)))
            return true;
    }
    return false;
}

// The string literals of a C++ source outside comments, adjacent ones joined as the compiler joins them.
QVector<SourceText> Literals(const QString& source)
{
    QVector<SourceText> texts;
    QString code; // what came before, comments and literals left out
    int line = 1;
    qsizetype at = 0;
    while (at < source.size()) {
        const QChar c = source.at(at);
        if (source.mid(at, 2) == QLatin1String("//")) {
            at = source.indexOf(u'\n', at);
            if (at < 0)
                break;
        } else if (source.mid(at, 2) == QLatin1String("/*")) {
            const qsizetype end = source.indexOf(QLatin1String("*/"), at + 2);
            const qsizetype stop = end < 0 ? source.size() : end + 2;
            line += static_cast<int>(source.mid(at, stop - at).count(u'\n'));
            at = stop;
        } else if (c == u'\'') {
            const qsizetype end = source.indexOf(u'\'', at + (source.mid(at + 1, 1) == QLatin1String("\\") ? 3 : 2));
            if (end < 0)
                break;
            at = end + 1;
        } else if (c == u'"') {
            SourceText literal;
            literal.line = line;
            literal.translated = EndsAsTranslateCall(code);
            literal.text = ReadLiteral(source, at);
            for (;;) {
                qsizetype next = at;
                while (next < source.size() && source.at(next).isSpace())
                    ++next;
                while (next < source.size() && QStringLiteral("u8UL").contains(source.at(next)) &&
                       source.at(next) != u'"')
                    ++next;
                if (next >= source.size() || source.at(next) != u'"')
                    break;
                line += static_cast<int>(source.mid(at, next - at).count(u'\n'));
                at = next;
                literal.text += ReadLiteral(source, at);
            }
            texts << literal;
            code += QLatin1String("\"\"");
        } else {
            if (c == u'\n')
                ++line;
            code += c;
            ++at;
        }
    }
    return texts;
}

struct Row
{
    QString layer;
    int rank = 0;
};

class DictionarySources : public ::testing::Test
{
protected:
    const QStringList m_layers = QString::fromUtf8(CORVANE_LAYER_ORDER).split(u',');
    QHash<QString, Row> m_rows;

    void SetUp() override
    {
        for (const DictionaryTable& table : DictionaryTables()) {
            const QString layer = QString::fromUtf8(table.layer);
            ASSERT_TRUE(m_layers.contains(layer)) << table.layer;
            for (std::size_t i = 0; i < table.count; ++i)
                m_rows.insert(QString::fromUtf16(table.rows[i].chinese),
                              Row{layer, static_cast<int>(m_layers.indexOf(layer))});
        }
    }
};

TEST_F(DictionarySources, EveryTranslatedTextHasARowInTheLayerThatUsesItOrBelow)
{
    int files = 0;
    for (const QString& layer : m_layers) {
        const int rank = static_cast<int>(m_layers.indexOf(layer));
        QDirIterator it(QStringLiteral(CORVANE_SOURCE_DIR "/") + layer,
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = path.mid(QStringLiteral(CORVANE_SOURCE_DIR "/").size());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            ++files;
            for (const SourceText& literal : Literals(QString::fromUtf8(file.readAll()))) {
                if (!HasChinese(literal.text))
                    continue;
                const QString where = QStringLiteral("%1:%2 \"%3\"").arg(name).arg(literal.line).arg(literal.text);
                const auto row = m_rows.constFind(literal.text);
                if (row == m_rows.cend()) {
                    EXPECT_FALSE(literal.translated) << where.toStdString() << ": translated, but has no English row";
                    continue;
                }
                EXPECT_LE(row->rank, rank)
                    << where.toStdString() << ": its row is in " << row->layer.toStdString() << "'s texts, above "
                    << layer.toStdString() << ", whose programs would show it in Chinese; move the row down";
            }
        }
    }
    EXPECT_GT(files, 100);
}

// The reader of literals itself, on the forms the sources use.
TEST(DictionarySourceReading, JoinsAdjacentLiteralsAndSkipsComments)
{
    const QVector<SourceText> texts = Literals(QStringLiteral("// \"注释\"\n"
                                                              "x = Translate(u\"甲\\\"乙\"\n"
                                                              "    u\"丙\\n\");\n"
                                                              "/* \"块\" */ y = Translate(QStringLiteral(\"丁\"));\n"
                                                              "z = QStringLiteral(\"戊\"); c = '\"';\n"));
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0].text, QStringLiteral("甲\"乙丙\n"));
    EXPECT_TRUE(texts[0].translated);
    EXPECT_EQ(texts[0].line, 2);
    EXPECT_EQ(texts[1].text, QStringLiteral("丁"));
    EXPECT_TRUE(texts[1].translated);
    EXPECT_EQ(texts[1].line, 4);
    EXPECT_EQ(texts[2].text, QStringLiteral("戊"));
    EXPECT_FALSE(texts[2].translated);
}

} // namespace
