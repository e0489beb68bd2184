#include "base/UserFolders.h"
#include "base/AppFolders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Runs with real (not test-mode) standard paths under a home folder of its own, and puts the environment back.
class UserFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        for (const char* name : kVariables)
            m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("HOME", m_home.path().toUtf8());
        for (const char* name : kVariables)
            if (qstrcmp(name, "HOME") != 0)
                qunsetenv(name);
        QStandardPaths::setTestModeEnabled(false);
    }

    void TearDown() override
    {
        QStandardPaths::setTestModeEnabled(true);
        for (const Saved& saved : m_saved) {
            if (saved.set)
                qputenv(saved.name, saved.value);
            else
                qunsetenv(saved.name);
        }
        QCoreApplication::setApplicationName(m_applicationName);
    }

    QString Home(const QString& relative) const { return QDir(m_home.path()).filePath(relative); }

    void WriteUserDirs(const QByteArray& line) const
    {
        ASSERT_TRUE(QDir().mkpath(Home(".config")));
        QFile file(Home(".config/user-dirs.dirs"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(line + '\n');
    }

    static constexpr const char* kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"};

    struct Saved
    {
        const char* name;
        QByteArray value;
        bool set;
    };

    QTemporaryDir m_home;
    std::vector<Saved> m_saved;
    QString m_applicationName = QCoreApplication::applicationName();
};

struct FolderCase
{
    const char* configHome; // XDG_CONFIG_HOME below the home folder; nullptr: unset
    const char* dataHome;   // XDG_DATA_HOME likewise
    const char* settings;   // the expected folders, below the home folder
    const char* data;
};

class UserFolderPlaces : public UserFoldersTest, public ::testing::WithParamInterface<FolderCase>
{
};

// The same folders whatever the program is called (the desktop program, the command-line tool), after the XDG
// variables when set and their defaults otherwise.
TEST_P(UserFolderPlaces, FollowTheXdgVariablesWhateverTheProgramName)
{
    const FolderCase& c = GetParam();
    if (c.configHome)
        qputenv("XDG_CONFIG_HOME", Home(c.configHome).toUtf8());
    if (c.dataHome)
        qputenv("XDG_DATA_HOME", Home(c.dataHome).toUtf8());
    for (const char* program : {"corvane-elisa", "corvane-elisa-cli"}) {
        QCoreApplication::setApplicationName(QString::fromLatin1(program));
        EXPECT_EQ(SettingsFolder(), Home(c.settings)) << program;
        EXPECT_EQ(SettingsFile(), Home(c.settings) + "/corvane-elisa.ini") << program;
        EXPECT_EQ(DataFolder(), Home(c.data)) << program;
        EXPECT_EQ(RecoveryFolder(), Home(c.data) + "/recovery") << program;
    }
}

INSTANTIATE_TEST_SUITE_P(Variables, UserFolderPlaces,
                         ::testing::Values(FolderCase{nullptr, nullptr, ".config/corvane-elisa",
                                                      ".local/share/corvane-elisa"},
                                           FolderCase{"cfg", "store", "cfg/corvane-elisa", "store/corvane-elisa"}));

TEST_F(UserFoldersTest, RuntimeFolderIsTheUsersOwn)
{
    const QString runtime = Home("run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    EXPECT_EQ(RuntimeFolder(), runtime);
}

struct DocumentsCase
{
    const char* userDirsLine; // the documents line of user-dirs.dirs; nullptr: no such file
    const char* make;         // a folder to create below the home folder; nullptr: none
    const char* expected;     // below the home folder; "" is the home folder itself
};

class DocumentsPlaces : public UserFoldersTest, public ::testing::WithParamInterface<DocumentsCase>
{
};

// Dialogs start in the user's documents folder as xdg-user-dirs names it, in the home folder when it is missing;
// never in a folder beside the program, and no folder is made for them.
TEST_P(DocumentsPlaces, AreTheDocumentsFolderOrHomeNeverBesideTheProgram)
{
    const DocumentsCase& c = GetParam();
    if (c.userDirsLine)
        WriteUserDirs(c.userDirsLine);
    if (c.make) {
        ASSERT_TRUE(QDir().mkpath(Home(c.make)));
    }
    const QString expected = QDir::cleanPath(Home(c.expected));
    EXPECT_EQ(QDir::cleanPath(DocumentsFolder()), expected);
    EXPECT_EQ(QDir::cleanPath(ExportFolder()), expected);
    EXPECT_EQ(QDir::cleanPath(ImportFolder()), expected);
    const QDir program(QCoreApplication::applicationDirPath());
    EXPECT_FALSE(program.exists("export"));
    EXPECT_FALSE(program.exists("import"));
}

INSTANTIATE_TEST_SUITE_P(UserDirs, DocumentsPlaces,
                         ::testing::Values(DocumentsCase{nullptr, "Documents", "Documents"},
                                           DocumentsCase{nullptr, nullptr, ""},
                                           DocumentsCase{"XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"", "Papiere", "Papiere"},
                                           DocumentsCase{"XDG_DOCUMENTS_DIR=\"$HOME/Gone\"", nullptr, ""}));

} // namespace
