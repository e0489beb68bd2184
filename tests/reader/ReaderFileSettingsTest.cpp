#include "experiment/ExperimentRecord.h"
#include "files/ExperimentFile.h"
#include "files/IniFile.h"
#include "reader/ReaderPortList.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The reader window's selections over a port list that holds one USB adapter after the nine fixed entries.
class ListedReader final : public ReaderSettings
{
public:
    int ReaderModelIndex() const override { return model; }
    int PortIndex() const override { return ReaderPortList::StoredIndex(port); }
    int ReaderModelCount() const override { return 5; }
    int PortCount() const override { return ports.Count(); }
    void SetReaderModelIndex(int index) override { model = index; }
    void SetPortIndex(int index) override { port = index; }
    QString PortName() const override { return ports.StoredName(port); }
    bool SetPortName(const QString& name) override
    {
        const int index = ports.IndexOfName(name);
        if (index >= 0)
            port = index;
        return index >= 0;
    }

    ReaderPortList ports{{{QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0")}}};
    int model = -1;
    int port = -1;
};

class ReaderFileSettingsTest : public ::testing::Test
{
protected:
    QString Save(const ReaderSettings* reader)
    {
        EXPECT_TRUE(SaveToFile(record, path, services, reader));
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
    ListedReader saved;
    saved.model = 2;
    saved.port = 9;
    EXPECT_EQ(Save(&saved), QStringLiteral("/dev/ttyUSB0"));
    const QStringList keys = Keys();
    ASSERT_GE(keys.size(), 3);
    EXPECT_EQ(keys.mid(keys.size() - 3), (QStringList{"ReaderModelIdx", "PortNoIdx", "PortName"}));

    ListedReader loaded;
    ASSERT_TRUE(LoadFromIni(record, path, services, &loaded));
    EXPECT_EQ(loaded.model, 2);
    EXPECT_EQ(loaded.port, 9);
    EXPECT_EQ(loaded.PortIndex(), -1);

    // On a machine without that adapter the selection stays as it was.
    ListedReader elsewhere;
    elsewhere.ports = ReaderPortList();
    elsewhere.port = 4;
    ASSERT_TRUE(LoadFromIni(record, path, services, &elsewhere));
    EXPECT_EQ(elsewhere.port, 4);
}

TEST_F(ReaderFileSettingsTest, FixedPortsKeepTheirIndexAndClearAnOldName)
{
    ListedReader reader;
    reader.model = 0;
    reader.port = 9;
    Save(&reader);
    reader.port = 2;
    EXPECT_EQ(Save(&reader), QString());

    ListedReader loaded;
    ASSERT_TRUE(LoadFromIni(record, path, services, &loaded));
    EXPECT_EQ(loaded.port, 2);

    // Without a reader window the indices become -1 and a name written before is cleared.
    reader.port = 9;
    Save(&reader);
    EXPECT_EQ(Save(nullptr), QString());
}

TEST_F(ReaderFileSettingsTest, FilesWithoutTheNameKeyOrWindowNeedNoName)
{
    EXPECT_EQ(Save(nullptr), QStringLiteral("<none>")) << "a file written without reader window has no extra key";
    ListedReader loaded;
    loaded.port = 5;
    ASSERT_TRUE(LoadFromIni(record, path, services, &loaded));
    EXPECT_EQ(loaded.port, 5);
}

} // namespace
