#include "records/RecordLocation.h"

#include "support/GTestQt.h"

#include <gtest/gtest.h>

namespace {

struct LocationCase
{
    const char* text;
    bool accepted;
    RecordLocation::Engine engine;
    const char* path;
    const char* host;
    int port;
    const char* database;
    const char* user;
};

class RecordLocationTest : public ::testing::TestWithParam<LocationCase>
{
};

TEST_P(RecordLocationTest, ParsesAddresses)
{
    const LocationCase& c = GetParam();
    QString error;
    const std::optional<RecordLocation> location = RecordLocation::Parse(QString::fromUtf8(c.text), &error);
    ASSERT_EQ(location.has_value(), c.accepted) << error.toStdString();
    if (!c.accepted) {
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    EXPECT_EQ(location->engine, c.engine);
    EXPECT_EQ(location->path, QString::fromUtf8(c.path));
    EXPECT_EQ(location->host, QString::fromUtf8(c.host));
    EXPECT_EQ(location->port, c.port);
    EXPECT_EQ(location->database, QString::fromUtf8(c.database));
    EXPECT_EQ(location->user, QString::fromUtf8(c.user));
    const std::optional<RecordLocation> again = RecordLocation::Parse(location->ToText(), &error);
    ASSERT_TRUE(again) << location->ToText().toStdString();
    EXPECT_EQ(again->ToText(), location->ToText());
}

using Engine = RecordLocation::Engine;
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordLocationTest,
    ::testing::Values(
        LocationCase{"sqlite:/var/lab/records.sqlite", true, Engine::Sqlite, "/var/lab/records.sqlite", "", 5432, "",
                     ""},
        LocationCase{"sqlite:实验/记录.sqlite", true, Engine::Sqlite, "实验/记录.sqlite", "", 5432, "", ""},
        LocationCase{"postgresql://labserver/elisa?user=bench1", true, Engine::Postgres, "", "labserver", 5432, "elisa",
                     "bench1"},
        LocationCase{"postgresql://bench2@10.0.0.5:5433/elisa", true, Engine::Postgres, "", "10.0.0.5", 5433, "elisa",
                     "bench2"},
        LocationCase{"postgresql://localhost:6000/elisa?user=u&host=/tmp/pg", true, Engine::Postgres, "", "/tmp/pg",
                     6000, "elisa", "u"},
        LocationCase{"postgresql://bench:secret@labserver/elisa", false, Engine::Postgres, "", "", 0, "", ""},
        LocationCase{"postgresql://labserver/elisa?user=u&password=secret", false, Engine::Postgres, "", "", 0, "", ""},
        LocationCase{"postgresql://labserver/", false, Engine::Postgres, "", "", 0, "", ""},
        LocationCase{"sqlite:", false, Engine::Sqlite, "", "", 0, "", ""},
        LocationCase{"mysql://labserver/elisa", false, Engine::Sqlite, "", "", 0, "", ""}));

} // namespace
