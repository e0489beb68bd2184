// The real program's command-line manners. It runs here without any display: were it to open a window for these
// options it would abort instead of answering.
#include <gtest/gtest.h>

#include <QProcess>

namespace {

// One run of the program: its arguments, the expected exit code, and a fragment each output stream
// must contain; an empty out or err means that stream must stay empty.
struct CommandLineCase
{
    const char* name;
    QStringList arguments;
    int exitCode;
    QString out;
    QString err;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLineTest, AnswersWithoutAWindow)
{
    const CommandLineCase& c = GetParam();
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these variables the program has no display to reach.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(variable));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CORVANE_PROGRAM), c.arguments);
    // A 20 s limit turns a hang into a failure instead of a blocked test run.
    ASSERT_TRUE(program.waitForFinished(20000));
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), c.exitCode) << err.toStdString();
    EXPECT_TRUE(out.contains(c.out)) << out.toStdString();
    EXPECT_TRUE(err.contains(c.err)) << err.toStdString();
    // contains() with an empty string is always true, so these lines are what require a stream to
    // be empty exactly when the case expects nothing.
    EXPECT_EQ(out.isEmpty(), c.out.isEmpty());
    EXPECT_EQ(err.isEmpty(), c.err.isEmpty());
}

// Help and version exit 0 and write only to standard output, even with a file named before -h;
// usage errors exit 2 and write only to standard error.
const CommandLineCase kCases[] = {
    {"help", {"--help"}, 0, "Usage: corvane-elisa [OPTIONS] [FILE...]", {}},
    {"helpAfterFiles", {"plate.ezz", "-h"}, 0, "--lang en|zh", {}},
    {"version", {"--version"}, 0, "corvane-elisa 0.", {}},
    {"unknownOption",
     {"--bogus", "plate.ezz"},
     2,
     {},
     "corvane-elisa: unknown option '--bogus'\nTry 'corvane-elisa --help'."},
    {"badLanguage", {"--lang", "de"}, 2, {}, "'--lang' takes en or zh"},
};

// Names each generated test after the case's name field.
INSTANTIATE_TEST_SUITE_P(Options, CommandLineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
