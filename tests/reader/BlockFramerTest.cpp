/*
 * Checks BlockFramer, which gathers fed bytes into blocks. It emits blockReady when the silence
 * timer fires or as soon as the pending bytes reach kMaxBlock. The fixture declares the fake timer
 * before the framer that holds it, and appends each emitted block to a list in order. Fire stands
 * in for the silence timeout.
 */
#include "reader/BlockFramer.h"
#include "support/FakeReaderLink.h"

#include <gtest/gtest.h>

namespace {

class BlockFramerTest : public ::testing::Test
{
protected:
    BlockFramerTest()
    {
        // The connection is made in the constructor so that every test sees all emitted blocks.
        QObject::connect(&framer, &BlockFramer::blockReady, [this](const QByteArray& block) { blocks.append(block); });
    }

    FakeTimer silence;
    QList<QByteArray> blocks;
    BlockFramer framer{silence};
};

TEST_F(BlockFramerTest, PiecesFormOneBlockUntilSilence)
{
    framer.Feed("st");
    framer.Feed("a");
    framer.Feed("rt");
    EXPECT_TRUE(blocks.isEmpty());
    // Feeding arms the silence timer with kSilenceMs; no block is emitted until it fires.
    EXPECT_TRUE(silence.IsActive());
    EXPECT_EQ(silence.interval, BlockFramer::kSilenceMs);

    silence.Fire();
    EXPECT_EQ(blocks, QList<QByteArray>{"start"});
    EXPECT_FALSE(silence.IsActive());

    framer.Feed("end");
    silence.Fire();
    EXPECT_EQ(blocks, (QList<QByteArray>{"start", "end"}));
}

TEST_F(BlockFramerTest, MessagesWithoutSilenceBetweenThemMerge)
{
    framer.Feed("start");
    // The length is given explicitly because the bytes contain zeros.
    framer.Feed(QByteArray("ok\x01\x00\x00", 5));
    silence.Fire();
    EXPECT_EQ(blocks, QList<QByteArray>{QByteArray("startok\x01\x00\x00", 10)});
}

TEST_F(BlockFramerTest, CutsAtTheSizeLimitWithoutWaiting)
{
    // 2 * kMaxBlock + 5 bytes, split at 1000, give two full blocks at once and leave 5 bytes
    // pending until silence.
    const QByteArray stream(2 * BlockFramer::kMaxBlock + 5, 'x');
    framer.Feed(stream.left(1000));
    framer.Feed(stream.mid(1000));
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].size(), BlockFramer::kMaxBlock);
    EXPECT_EQ(blocks[1].size(), BlockFramer::kMaxBlock);
    EXPECT_EQ(framer.PendingSize(), 5);
    silence.Fire();
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[2].size(), 5);
}

TEST_F(BlockFramerTest, ExactlyFullBlockLeavesNothingPending)
{
    // A feed of exactly kMaxBlock bytes emits at once and leaves no timer running, so a later Fire
    // emits nothing.
    framer.Feed(QByteArray(BlockFramer::kMaxBlock, 'y'));
    EXPECT_EQ(blocks.size(), 1);
    EXPECT_FALSE(silence.IsActive());
    silence.Fire();
    EXPECT_EQ(blocks.size(), 1);
}

TEST_F(BlockFramerTest, ResetDropsPendingBytes)
{
    framer.Feed("sta");
    // Reset discards the three pending bytes and stops the timer, so only the later feed forms a
    // block.
    framer.Reset();
    EXPECT_FALSE(silence.IsActive());
    framer.Feed("end");
    silence.Fire();
    EXPECT_EQ(blocks, QList<QByteArray>{"end"});
}

} // namespace
