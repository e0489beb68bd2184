/*
 * Checks the Chinese-to-English dictionary and the language switch. Translate gives the English
 * row in English mode, and gives the key itself in Chinese mode or when the key is missing. The
 * tables hold unique keys whose total matches Dictionary(), and no value contains CJK characters.
 * SwitchLanguage installs a lookup that answers QCoreApplication::translate and announces one
 * LanguageChange per switch. LanguageGuard restores each test's starting flag, so tests do not
 * depend on their order.
 */
#include "lang/DictionaryTable.h"
#include "lang/Language.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSet>

namespace {

// Captures IsEnglish() when it is built and restores it with SetEnglish on scope exit; it restores
// only the flag, not the installed translator.
struct LanguageGuard
{
    bool saved = IsEnglish();
    ~LanguageGuard() { SetEnglish(saved); }
};

struct LookupCase
{
    const char* key;
    const char* english; // expected in English mode
};

class LangLookup : public ::testing::TestWithParam<LookupCase>
{
};

// Both modes run on every row, so a key present in the dictionary must still come back unchanged
// in Chinese mode.
TEST_P(LangLookup, EnglishGivesValueChineseGivesKey)
{
    LanguageGuard guard;
    const QString key = QString::fromUtf8(GetParam().key);
    SetEnglish(true);
    EXPECT_EQ(Translate(key), QString::fromUtf8(GetParam().english));
    SetEnglish(false);
    EXPECT_EQ(Translate(key), key);
}

// Lookup is by exact key: "检测人：" with the full-width colon, "检测人:" with an ASCII colon and a
// trailing-space variant are separate rows. The last two therefore miss and return themselves, as
// the empty key does.
INSTANTIATE_TEST_SUITE_P(
    Rows, LangLookup,
    ::testing::Values(
        LookupCase{"检测人：", "Tested By: "}, LookupCase{"检测人", "Tester"},
        LookupCase{"样本%s布板错误！", "Sample %s plate layout error!"},
        LookupCase{"你辛辛苦苦填入的数据没有保存，点\"是\"保存。", "Unsaved data, click \"Yes\" to save."},
        LookupCase{"未匹配到正确的 \"if ... then ... = ...\" 格式", "Invalid \"if ... then ... = ...\" format"},
        LookupCase{"阴对重复：", "Neg. Ctrl Rep.: "}, LookupCase{"阴对重复", "Neg. Reps"},
        LookupCase{"岱禾", "Corvane"}, LookupCase{"中", "EN"},
        // Missing keys come back unchanged, also in English: no trimming, no colon folding.
        LookupCase{"检测人:", "检测人:"}, LookupCase{"检测人： ", "检测人： "}, LookupCase{"不存在的词", "不存在的词"},
        LookupCase{"", ""}));

// A key repeated across tables fails the contains check, and it also shrinks Dictionary() below
// the summed table.count, so the final equality catches it too.
TEST(Dictionary, HoldsTheFixedRowsOnceEach)
{
    std::size_t count = 0;
    QSet<QString> keys;
    for (const DictionaryTable& table : DictionaryTables()) {
        for (std::size_t i = 0; i < table.count; ++i) {
            const QString key = QString::fromUtf16(table.rows[i].chinese);
            EXPECT_FALSE(keys.contains(key)) << "duplicate key " << key.toStdString();
            keys.insert(key);
        }
        count += table.count;
    }
    EXPECT_GE(count, 180u);
    EXPECT_EQ(static_cast<std::size_t>(Dictionary().size()), count);
}

TEST(Dictionary, EveryValueIsEnglishText)
{
    // Each value must be non-empty, and each UTF-16 unit must lie below 0x2E80, the same lower
    // bound HasChinese uses.
    for (auto it = Dictionary().cbegin(); it != Dictionary().cend(); ++it) {
        EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString();
        for (QChar c : it.value())
            EXPECT_LT(c.unicode(), 0x2E80) << "CJK in value of " << it.key().toStdString();
    }
}

// Relies on the process starting in English and on earlier tests having restored the flag through
// their guards.
TEST(Dictionary, TwoSwitchesReturnToEnglish)
{
    LanguageGuard guard;
    EXPECT_TRUE(IsEnglish()) << "the program starts in English";
    SetEnglish(!IsEnglish());
    SetEnglish(!IsEnglish());
    EXPECT_EQ(Translate(QStringLiteral("帮助")), QStringLiteral("Help"));
}

// Counts the language changes the application hears; every window hears of a switch through them.
class LanguageChangeCounter final : public QObject
{
public:
    LanguageChangeCounter() { qApp->installEventFilter(this); }
    ~LanguageChangeCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    // Counts only events delivered to the application object itself. Returning false lets each
    // event continue to its target.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::LanguageChange)
            ++count;
        return false;
    }
};

// A key with no dictionary row and a Qt context with an English source both come back as given;
// Chinese mode returns the source text.
TEST(LanguageSwitch, TheDictionaryAnswersQtsTranslationLookupsInEnglishOnly)
{
    LanguageGuard guard;
    SwitchLanguage(true);
    EXPECT_EQ(QCoreApplication::translate("AnyWindow", "帮助"), QStringLiteral("Help"));
    EXPECT_EQ(QCoreApplication::translate("AnyWindow", "不存在的词"), QStringLiteral("不存在的词"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    SwitchLanguage(false);
    EXPECT_FALSE(IsEnglish());
    EXPECT_EQ(QCoreApplication::translate("AnyWindow", "帮助"), QStringLiteral("帮助"));
    SwitchLanguage(true);
    EXPECT_EQ(QCoreApplication::translate("AnyWindow", "帮助"), QStringLiteral("Help"));
}

// The counter is created after the first switch, so that switch is not counted and the counts
// start at zero.
TEST(LanguageSwitch, EverySwitchIsAnnouncedOnce)
{
    LanguageGuard guard;
    SwitchLanguage(true);
    LanguageChangeCounter counter;
    SwitchLanguage(false);
    EXPECT_EQ(counter.count, 1);
    SwitchLanguage(true);
    EXPECT_EQ(counter.count, 2);
    // The flag set on its own leaves the translator as it was; a switch to the translator's language still tells
    // the windows.
    SetEnglish(false);
    // Even though the translator already answers in English, this switch is announced, making the
    // third event.
    SwitchLanguage(true);
    EXPECT_EQ(counter.count, 3);
    EXPECT_TRUE(IsEnglish());
    EXPECT_EQ(QCoreApplication::translate("AnyWindow", "帮助"), QStringLiteral("Help"));
}

} // namespace
