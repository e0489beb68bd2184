#include "base/FileReading.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

struct ReadCase
{
    qint64 fileSize;
    qint64 limit;
    qint64 read; // bytes ReadAtMost gives
};

class ReadAtMostTest : public ::testing::TestWithParam<ReadCase>
{
};

// The whole file up to the limit; one byte more than the limit for a larger file, so the caller can refuse it.
TEST_P(ReadAtMostTest, GivesTheFileOrOneByteMoreThanTheLimit)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(GetParam().fileSize, 'x'));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = ReadAtMost(file, GetParam().limit);
    EXPECT_EQ(file.error(), QFileDevice::NoError);
    EXPECT_EQ(bytes.size(), GetParam().read);
    EXPECT_EQ(bytes.count('x'), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadAtMostTest,
                         ::testing::Values(ReadCase{0, 100, 0}, ReadCase{10, 100, 10}, ReadCase{100, 100, 100},
                                           ReadCase{101, 100, 101}, ReadCase{5000, 100, 101},
                                           ReadCase{3 * 1024 * 1024, 4 * 1024 * 1024, 3 * 1024 * 1024}));

} // namespace
