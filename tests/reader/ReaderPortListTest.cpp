#include "reader/ReaderPortList.h"
#include "support/GTestQt.h"

#include <gtest/gtest.h>

namespace {

TEST(ReaderPortListTest, FixedEntriesKeepTheirIndicesAndSystemPortsFollow)
{
    const ReaderPortList list({{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0")},
                               {QStringLiteral("ttyS0"), ReaderPortList::FixedDevice(1)},
                               {QStringLiteral("ttyACM1"), QStringLiteral("/dev/ttyACM1")}});
    ASSERT_EQ(list.Count(), 11);
    EXPECT_EQ(list.Names().mid(0, 3), (QStringList{"Com1", "Com2", "Com3"}));
    EXPECT_EQ(list.Names().mid(8), (QStringList{"Com9", "ttyUSB0", "ttyACM1"}));
    EXPECT_EQ(list.TargetAt(2).name, QStringLiteral("Com3"));
    EXPECT_EQ(list.TargetAt(2).device, ReaderPortList::FixedDevice(3));
#ifndef Q_OS_WIN
    EXPECT_EQ(list.TargetAt(2).device, QStringLiteral("/dev/ttyS2"));
#endif
    EXPECT_EQ(list.TargetAt(10).device, QStringLiteral("/dev/ttyACM1"));
    EXPECT_FALSE(list.TargetAt(11).IsValid());
    EXPECT_FALSE(list.TargetAt(-1).IsValid());
}

TEST(ReaderPortListTest, WhatFilesStore)
{
    const ReaderPortList list({{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0")}});
    const struct
    {
        int index;
        int stored;
        const char* name;
    } cases[] = {{-1, -1, ""}, {0, 0, ""}, {8, 8, ""}, {9, -1, "ttyUSB0"}, {10, -1, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(ReaderPortList::StoredIndex(c.index), c.stored) << c.index;
        EXPECT_EQ(list.StoredName(c.index), QString::fromLatin1(c.name)) << c.index;
    }
    EXPECT_EQ(list.IndexOfName(QStringLiteral("ttyUSB0")), 9);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("ttyUSB1")), -1);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("Com1")), -1) << "fixed entries are found by index";
    EXPECT_EQ(list.IndexOfName(QString()), -1);
}

} // namespace
