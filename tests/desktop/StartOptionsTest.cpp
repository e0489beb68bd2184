/*
 * Checks how the program reads its command line and how it sorts the files it is asked to open.
 * Each OptionsCase gets a program name put in front and goes through ParseStartOptions. The result
 * is compared on action, language choice, file list and error text. Each SortCase goes through
 * SortFilesToOpen and is compared on the one experiment, the one template and the leftover files.
 * The help and version texts and KindOfFile's extension test are checked on their own, and each
 * parameterised instance is reported under its case name.
 */
#include "desktop/StartOptions.h"
#include "desktop/FilesToOpen.h"

#include "support/GTestQt.h"

#include <gtest/gtest.h>

namespace {

using Action = StartOptions::Action;

// One parse expectation. errorPart only has to appear somewhere inside the error, and the error
// must be empty exactly when action is not Fail.
struct OptionsCase
{
    const char* name;
    QStringList arguments; // without the program
    Action action;
    // nullopt means no language was chosen. true comes from "en" and false from "zh", as the
    // "chinese" and "englishJoined" cases show.
    std::optional<bool> english;
    QStringList files;
    QString errorPart;
};

class StartOptionsTest : public ::testing::TestWithParam<OptionsCase>
{
};

TEST_P(StartOptionsTest, Parses)
{
    const OptionsCase& c = GetParam();
    // The parser takes a full argument list with the program first, so a name is put in front of
    // the case's arguments.
    const StartOptions options = ParseStartOptions(QStringList{QStringLiteral("corvane-elisa")} + c.arguments);
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.english, c.english);
    EXPECT_EQ(options.files, c.files);
    EXPECT_TRUE(options.error.contains(c.errorPart)) << options.error.toStdString();
    // Ties success to the error text: every non-Fail action must carry no error, and every Fail
    // must carry one.
    EXPECT_EQ(options.error.isEmpty(), c.action != Action::Fail);
}

// "fileUrl" shows a file URL becoming a local path with %20 decoded. "helpShort" keeps files named
// before -h. "langPrefixIsNotLang" shows that only the whole option --lang counts. "qtOptionsPass"
// and "sessionRestore" show options with their values being skipped rather than taken as files.
// After "--", everything is a file, even text that looks like an option.
const OptionsCase kCases[] = {
    {"nothing", {}, Action::Start, std::nullopt, {}, {}},
    {"files", {"a.ezz", "/tmp/kit.etm"}, Action::Start, std::nullopt, {"a.ezz", "/tmp/kit.etm"}, {}},
    {"fileUrl", {"file:///tmp/a%20b.ezz"}, Action::Start, std::nullopt, {"/tmp/a b.ezz"}, {}},
    {"help", {"--help"}, Action::ShowHelp, std::nullopt, {}, {}},
    {"helpShort", {"a.ezz", "-h"}, Action::ShowHelp, std::nullopt, {"a.ezz"}, {}},
    {"version", {"--version"}, Action::ShowVersion, std::nullopt, {}, {}},
    {"chinese", {"--lang", "zh", "a.ezz"}, Action::Start, false, {"a.ezz"}, {}},
    {"englishJoined", {"--lang=en"}, Action::Start, true, {}, {}},
    {"langUnknown", {"--lang", "fr"}, Action::Fail, std::nullopt, {}, "'fr'"},
    {"langMissing", {"--lang"}, Action::Fail, std::nullopt, {}, "--lang"},
    {"unknownLong", {"--bogus"}, Action::Fail, std::nullopt, {}, "unknown option '--bogus'"},
    {"unknownShort", {"-x", "a.ezz"}, Action::Fail, std::nullopt, {}, "'-x'"},
    {"langPrefixIsNotLang", {"--language=en"}, Action::Fail, std::nullopt, {}, "--language"},
    {"qtOptionsPass",
     {"-platform", "offscreen", "--style", "fusion", "-reverse", "a.ezz"},
     Action::Start,
     std::nullopt,
     {"a.ezz"},
     {}},
    {"sessionRestore", {"-session", "10d2f3"}, Action::Start, std::nullopt, {}, {}},
    {"afterDoubleDash", {"--", "--help", "-x.ezz"}, Action::Start, std::nullopt, {"--help", "-x.ezz"}, {}},
};

// Uses each case's name as the test name, so a failure names its case.
INSTANTIATE_TEST_SUITE_P(Arguments, StartOptionsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartTextsTest, HelpNamesEveryOptionAndVersionTheProgram)
{
    // The help text must mention the language option with both choices, help, version and both
    // file extensions.
    for (const char* option : {"--lang en|zh", "--help", "--version", ".ezz", ".etm"})
        EXPECT_TRUE(StartHelpText().contains(QLatin1String(option))) << option;
    EXPECT_TRUE(StartVersionText().startsWith(QLatin1String("corvane-elisa ")));
}

// One sort expectation: at most one experiment path and one template path, with every extra file
// in ignored in input order.
struct SortCase
{
    const char* name;
    QStringList files;
    QString experiment;
    QString templateFile;
    QStringList ignored;
};

class FilesToOpenTest : public ::testing::TestWithParam<SortCase>
{
};

TEST_P(FilesToOpenTest, SortsForTheOneOpenExperiment)
{
    const FilesToOpen sorted = SortFilesToOpen(GetParam().files);
    EXPECT_EQ(sorted.experiment, GetParam().experiment);
    EXPECT_EQ(sorted.templateFile, GetParam().templateFile);
    EXPECT_EQ(sorted.ignored, GetParam().ignored);
}

// "renamedExperiment" shows a file with neither extension taken as the experiment. "both" shows a
// template listed first still landing in templateFile. "extras" shows the first file of each kind
// winning while later ones go to ignored in order.
const SortCase kSortCases[] = {
    {"none", {}, {}, {}, {}},
    {"experiment", {"/d/a.ezz"}, "/d/a.ezz", {}, {}},
    {"templateAnyCase", {"/d/KIT.ETM"}, {}, "/d/KIT.ETM", {}},
    {"both", {"/d/kit.etm", "/d/a.ezz"}, "/d/a.ezz", "/d/kit.etm", {}},
    {"renamedExperiment", {"/d/plate.ini"}, "/d/plate.ini", {}, {}},
    {"extras", {"/d/a.ezz", "/d/b.ezz", "/d/k.etm", "/d/l.etm"}, "/d/a.ezz", "/d/k.etm", {"/d/b.ezz", "/d/l.etm"}},
};

INSTANTIATE_TEST_SUITE_P(Files, FilesToOpenTest, ::testing::ValuesIn(kSortCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KindOfFileTest, ByExtensionInAnyCase)
{
    // Only the last extension counts, in any case: ".ezz.txt" is Other, and so is a bare name
    // "ezz" with no dot.
    EXPECT_EQ(KindOfFile("/x/a.EzZ"), ProgramFileKind::Experiment);
    EXPECT_EQ(KindOfFile("/x/a.etm"), ProgramFileKind::Template);
    EXPECT_EQ(KindOfFile("/x/a.ezz.txt"), ProgramFileKind::Other);
    EXPECT_EQ(KindOfFile("/x/ezz"), ProgramFileKind::Other);
}

} // namespace
