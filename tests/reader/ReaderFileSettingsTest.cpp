#include "experiment/ExperimentRecord.h"
#include "files/ExperimentFile.h"
#include "files/IniFile.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ReaderFileSettingsTest : public ::testing::Test
{
protected:
    QString Save(const ReaderChoice& choice)
    {
        record.SetReader(choice);
        EXPECT_TRUE(SaveToFile(record, path, services));
        IniFile ini;
        QString error;
        EXPECT_EQ(ini.Read(path, &error), IniFile::ReadResult::Loaded);
        return ini.ReadString(record.OrderId(), QStringLiteral("PortName"), QStringLiteral("<none>"));
    }

    QStringList Keys()
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList keys;
        // New files are UTF-16LE with a byte-order mark.
        const QByteArray bytes = file.readAll();
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()) + 1, (bytes.size() - 2) / 2);
        for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            keys << line.section(u'=', 0, 0);
        return keys;
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("reader.ezz"));
    ScriptedServices services;
    ExperimentRecord record{services};
};

TEST_F(ReaderFileSettingsTest, UnlistedIndexTravelsByName)
{
    // The fields are used as model index, port index, port name and whether the file holds a name
    // key. Port index -1 with a device name means a port outside the fixed list.
    const ReaderChoice saved{2, -1, QStringLiteral("/dev/ttyUSB0"), false};
    EXPECT_EQ(Save(saved), QStringLiteral("/dev/ttyUSB0"));
    const QStringList keys = Keys();
    ASSERT_GE(keys.size(), 3);
    // The name key follows ReaderModelIdx and PortNoIdx as the last three keys of the section.
    EXPECT_EQ(keys.mid(keys.size() - 3), (QStringList{"ReaderModelIdx", "PortNoIdx", "PortName"}));

    // Read back as written, also on a machine without that adapter: the experiment keeps what it was set up for.
    record.SetReader(ReaderChoice());
    ASSERT_TRUE(LoadFromIni(record, path, services));
    EXPECT_EQ(record.Reader().modelIndex, 2);
    EXPECT_EQ(record.Reader().portIndex, -1);
    EXPECT_EQ(record.Reader().portName, QStringLiteral("/dev/ttyUSB0"));
    // portNameKey reads as true because the file held the PortName key.
    EXPECT_TRUE(record.Reader().portNameKey);
}

TEST_F(ReaderFileSettingsTest, FixedPortsKeepTheirIndexAndClearAnOldName)
{
    Save(ReaderChoice{0, -1, QStringLiteral("/dev/ttyUSB0"), false});
    // The second save has no name, yet the file already held one, so PortName is written empty
    // rather than left with the old device.
    EXPECT_EQ(Save(ReaderChoice{0, 2, QString(), false}), QString()) << "the old name in the file is cleared";

    ASSERT_TRUE(LoadFromIni(record, path, services));
    EXPECT_EQ(record.Reader().portIndex, 2);
    EXPECT_EQ(record.Reader().portName, QString());
}

TEST_F(ReaderFileSettingsTest, TheNameKeyIsWrittenOnlyWithANameOrWhenTheFileHadIt)
{
    // A default choice with no name key writes no PortName, and reading back gives a default
    // choice again.
    EXPECT_EQ(Save(ReaderChoice()), QStringLiteral("<none>")) << "no reader, no extra key";
    ASSERT_TRUE(LoadFromIni(record, path, services));
    EXPECT_EQ(record.Reader(), ReaderChoice());

    // An empty key read from a file is written again, so the section reads as it did.
    EXPECT_EQ(Save(ReaderChoice{-1, -1, QString(), true}), QString());
    ASSERT_TRUE(LoadFromIni(record, path, services));
    EXPECT_TRUE(record.Reader().portNameKey);
}

} // namespace
