/*
 * Checks two base helpers. RunCommand returns false both for a SilentAbort, which it swallows
 * without a message, and for any other exception, whose text it shows. SafeFileName turns each
 * character that cannot stand in a file name into an underscore.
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

#include "base/AppFolders.h"

TEST(AppFolders, SafeFileNameReplacesWhatCannotStandInAName)
{
    EXPECT_EQ(SafeFileName(QStringLiteral("A/B\\C:D*E?F\"G<H>I|J\tK-猪瘟.ezz")),
              QStringLiteral("A_B_C_D_E_F_G_H_I_J_K-猪瘟.ezz"));
}
