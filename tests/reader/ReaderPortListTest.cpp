/*
 * Checks ReaderPortList. It keeps nine fixed entries, Com1 to Com9, at indices 0 to 8, and appends
 * system ports after them, leaving out those whose device is already a fixed one. The tests cover
 * the shown names, the target at an index, and what a file stores for an index. They also cover
 * lookup by a stored name and, outside Windows, how text typed in the port box maps to a listed
 * index or a device path.
 */
#include "reader/ReaderPortList.h"
#include "support/GTestQt.h"

#include <gtest/gtest.h>

namespace {

TEST(ReaderPortListTest, FixedEntriesKeepTheirIndicesAndSystemPortsFollow)
{
    const ReaderPortList list({{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0")},
                               {QStringLiteral("ttyS0"), ReaderPortList::FixedDevice(1)},
                               {QStringLiteral("ttyACM1"), QStringLiteral("/dev/ttyACM1")}});
    // 9 fixed entries plus 2 system ports give 11. The ttyS0 entry uses fixed device 1 and is not
    // added a second time.
    ASSERT_EQ(list.Count(), 11);
#ifndef Q_OS_WIN
    // Each label is the name followed by the device in parentheses. FixedDevice takes the
    // one-based port number, so FixedDevice(1) belongs to index 0.
    EXPECT_EQ(list.Names().mid(0, 2), (QStringList{"Com1 (/dev/ttyS0)", "Com2 (/dev/ttyS1)"}));
    EXPECT_EQ(list.Names().mid(8),
              (QStringList{"Com9 (/dev/ttyS8)", "ttyUSB0 (/dev/ttyUSB0)", "ttyACM1 (/dev/ttyACM1)"}));
#endif
    EXPECT_EQ(list.TargetAt(2).name, QStringLiteral("Com3"));
    // Index 2 holds Com3, whose device is FixedDevice(3).
    EXPECT_EQ(list.TargetAt(2).device, ReaderPortList::FixedDevice(3));
#ifndef Q_OS_WIN
    EXPECT_EQ(list.TargetAt(2).device, QStringLiteral("/dev/ttyS2"));
#endif
    EXPECT_EQ(list.TargetAt(10).device, QStringLiteral("/dev/ttyACM1"));
    // Indices past the end or below zero give a target that is not valid.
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
    } cases[] = {{-1, -1, ""}, {0, 0, ""}, {8, 8, ""}, {9, -1, "/dev/ttyUSB0"}, {10, -1, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(ReaderPortList::StoredIndex(c.index), c.stored) << c.index;
        EXPECT_EQ(list.StoredName(c.index), QString::fromLatin1(c.name)) << c.index;
    }
    EXPECT_EQ(list.IndexOfName(QStringLiteral("/dev/ttyUSB0")), 9);
    // Lookup accepts the device path or the bare name. Fixed names and empty text give -1.
    EXPECT_EQ(list.IndexOfName(QStringLiteral("ttyUSB0")), 9) << "as older files hold it";
    EXPECT_EQ(list.IndexOfName(QStringLiteral("ttyUSB1")), -1);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("Com1")), -1) << "fixed entries are found by index";
    EXPECT_EQ(list.IndexOfName(QString()), -1);
}

#ifndef Q_OS_WIN
// What the editable port box opens for the text in it.
struct TextCase
{
    const char* text;
    int index; // -1: a typed device
    const char* device;
    const char* label;
};

class PortText : public ::testing::TestWithParam<TextCase>
{
};

// Matching is case-insensitive and ignores surrounding spaces. Text that matches no entry is used
// as a typed device with index -1, and empty text gives an empty device.
TEST_P(PortText, NamesAListedPortOrIsADevicePath)
{
    const ReaderPortList list({{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0")}});
    const TextCase& c = GetParam();
    const PortTarget target = list.TargetForText(QString::fromUtf8(c.text));
    EXPECT_EQ(list.IndexOfText(QString::fromUtf8(c.text)), c.index);
    EXPECT_EQ(target.device, QString::fromUtf8(c.device));
    EXPECT_EQ(target.Label(), QString::fromUtf8(c.label));
}

INSTANTIATE_TEST_SUITE_P(Texts, PortText,
                         ::testing::Values(TextCase{"Com3 (/dev/ttyS2)", 2, "/dev/ttyS2", "Com3 (/dev/ttyS2)"},
                                           TextCase{"com3", 2, "/dev/ttyS2", "Com3 (/dev/ttyS2)"},
                                           TextCase{"ttyUSB0 (/dev/ttyUSB0)", 9, "/dev/ttyUSB0",
                                                    "ttyUSB0 (/dev/ttyUSB0)"},
                                           TextCase{" /dev/pts/7 ", -1, "/dev/pts/7", "/dev/pts/7"},
                                           TextCase{"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", -1,
                                                    "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0",
                                                    "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"},
                                           TextCase{"", -1, "", ""}));

TEST(PortText, OnlyDevicesComeFromFiles)
{
    // Only paths under /dev count as devices. A path leaving /dev through "..", or a bare name, is
    // refused.
    EXPECT_TRUE(ReaderPortList::LooksLikeDevice(QStringLiteral("/dev/pts/7")));
    EXPECT_FALSE(ReaderPortList::LooksLikeDevice(QStringLiteral("/etc/passwd")));
    EXPECT_FALSE(ReaderPortList::LooksLikeDevice(QStringLiteral("/dev/../etc/passwd")));
    EXPECT_FALSE(ReaderPortList::LooksLikeDevice(QStringLiteral("ttyUSB0")));
}
#endif

} // namespace
