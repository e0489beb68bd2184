/*
 * Checks RunCommand, which runs a command and returns whether it completed: a thrown SilentAbort
 * ends it with no message, while a std::runtime_error's text is passed to the services as a
 * message. A prelude set with SetCommandPrelude runs before the command, is not started again for
 * a command run from inside it, and stops the command by returning false. The same file checks
 * SafeFileName and ProposedFileName, which replace characters that cannot stand in a file name and
 * cut proposals to fit kMaxFileNameBytes in UTF-8.
 */
#include "base/CommandRunner.h"
#include "base/SilentAbort.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(CommandRunner, SwallowsTheSilentAbortAndShowsOtherErrors)
{
    ScriptedServices services;
    EXPECT_TRUE(RunCommand(services, [] {}));
    EXPECT_FALSE(RunCommand(services, [] { throw SilentAbort(); }));
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_FALSE(RunCommand(services, [] { throw std::runtime_error("disk full"); }));
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("disk full")});
}

TEST(CommandRunner, PreludeRunsFirstOnceAndCanStopTheCommand)
{
    ScriptedServices services;
    QStringList steps;
    bool allow = true;
    // The prelude is set for the whole process and captures locals by reference, so it is cleared
    // at the end with an empty function before they go out of scope.
    SetCommandPrelude([&](UiServices&) {
        steps << QStringLiteral("prelude");
        // A commit that runs a command of its own does not start the prelude again.
        RunCommand(services, [&] { steps << QStringLiteral("nested"); });
        return allow;
    });
    EXPECT_TRUE(RunCommand(services, [&] { steps << QStringLiteral("command"); }));
    EXPECT_EQ(steps, QStringList({"prelude", "nested", "command"}));

    steps.clear();
    allow = false;
    // With allow false, the prelude and its nested command still ran, but the command did not, and
    // RunCommand reports false.
    EXPECT_FALSE(RunCommand(services, [&] { steps << QStringLiteral("command"); }));
    EXPECT_EQ(steps, QStringList({"prelude", "nested"}));

    SetCommandPrelude({});
    steps.clear();
    EXPECT_TRUE(RunCommand(services, [&] { steps << QStringLiteral("command"); }));
    EXPECT_EQ(steps, QStringList{QStringLiteral("command")});
}

#include "base/AppFolders.h"
#include "support/GTestQt.h"

TEST(AppFolders, SafeFileNameReplacesWhatCannotStandInAName)
{
    // Slash, backslash, colon, asterisk, question mark, quote, angle brackets, bar and tab each
    // become an underscore; hyphen, dot and Chinese letters stay.
    EXPECT_EQ(SafeFileName(QStringLiteral("A/B\\C:D*E?F\"G<H>I|J\tK-猪瘟.ezz")),
              QStringLiteral("A_B_C_D_E_F_G_H_I_J_K-猪瘟.ezz"));
}

// Proposed names stay within the 255 bytes a file name may take, cut between characters, with the tail whole.
struct ProposedNameCase
{
    const char* name;
    QString head;
    QString tail;
    // Bytes to leave free; the test checks the UTF-8 length plus this against kMaxFileNameBytes.
    int reserve;
    QString expected;
};

class ProposedNames : public ::testing::TestWithParam<ProposedNameCase>
{
};

TEST_P(ProposedNames, FitTheFileSystemAndKeepTheTail)
{
    const ProposedNameCase& c = GetParam();
    const QString proposed = ProposedFileName(c.head, c.tail, c.reserve);
    EXPECT_EQ(proposed, c.expected);
    EXPECT_LE(proposed.toUtf8().size() + c.reserve, kMaxFileNameBytes);
}

// With the 4 bytes of ".ezz" kept or reserved, 251 bytes remain. That is 251 ASCII letters, or 1 +
// 62 × 4 = 249 with the emoji, where 63 of them would need 253. For the accent, 250 + 1 + 2 = 253,
// so both the e and its accent go. The bidi controls are dropped, and the slash in the tail
// becomes an underscore.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProposedNames,
    ::testing::Values(ProposedNameCase{"Short", "PRV-01-PRRS", "-20260309.ezz", 0, "PRV-01-PRRS-20260309.ezz"},
                      ProposedNameCase{"LongAscii", QString(300, u'a'), ".ezz", 0, QString(251, u'a') + ".ezz"},
                      ProposedNameCase{"RoomForTheExtension", QString(300, u'a'), "", 4, QString(251, u'a')},
                      // three bytes each: 83 fit into 251 bytes, 84 would not
                      ProposedNameCase{"Chinese", QString(100, u'猪'), "", 4, QString(83, u'猪')},
                      // four bytes each, two UTF-16 units: never half a pair
                      ProposedNameCase{"OutsideTheBasicPlane", "a" + QString("😀").repeated(70), "", 4,
                                       "a" + QString("😀").repeated(62)},
                      // "e" and its combining accent stay together or go together
                      ProposedNameCase{"CombiningAccent", QString(250, u'a') + QString::fromUtf16(u"e\u0301zzz"), "", 4,
                                       QString(250, u'a')},
                      ProposedNameCase{"BidiControlsRemoved",
                                       QString::fromUtf16(u"report\u202Efdp.exe\u2066x\u2069\u200F"), ".pdf", 0,
                                       "reportfdp.exex.pdf"},
                      ProposedNameCase{"UnsafeInTheTail", "a", "/b.ezz", 0, "a_b.ezz"}),
    [](const auto& info) { return std::string(info.param.name); });
