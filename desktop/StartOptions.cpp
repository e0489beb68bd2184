/*
 * Turns the program's argument list into a StartOptions value in one left-to-right pass. Arguments
 * without a leading dash, and every argument after "--", are collected as files. Help and version
 * end the pass at once, and --lang is checked against en and zh. Qt's own options are skipped,
 * together with the following argument for those that take a value. Anything else ends the pass
 * with a Fail result carrying one line.
 */
#include "desktop/StartOptions.h"

#include <QUrl>

#include <array>

namespace {

// QGuiApplication's and QApplication's own options, without their leading dash.
constexpr std::array<QStringView, 12> kQtOptionsWithValue = {
    u"platform",    u"platformpluginpath", u"platformtheme", u"plugin", u"qmljsdebugger", u"qwindowgeometry",
    u"qwindowicon", u"qwindowtitle",       u"session",       u"style",  u"stylesheet",    u"display"};
// Qt options taking no value: only the option itself is skipped.
constexpr std::array<QStringView, 5> kQtSwitches = {u"reverse", u"widgetcount", u"nograb", u"dograb", u"sync"};

template <std::size_t N> bool Contains(const std::array<QStringView, N>& names, QStringView name)
{
    for (QStringView candidate : names) {
        if (candidate == name)
            return true;
    }
    return false;
}

StartOptions Failure(const QString& error)
{
    StartOptions options;
    options.action = StartOptions::Action::Fail;
    options.error = error;
    return options;
}

QString FileArgument(const QString& argument)
{
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return argument;
}

} // namespace

StartOptions ParseStartOptions(const QStringList& arguments)
{
    StartOptions options;
    bool onlyFiles = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (onlyFiles || !argument.startsWith(u'-')) {
            options.files.append(FileArgument(argument));
            continue;
        }
        // The "--" itself is not a file; it only makes every later argument one.
        if (argument == QLatin1String("--")) {
            onlyFiles = true;
        } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            // Help and version return at once, so the arguments after them are never checked, even
            // unknown options.
            options.action = StartOptions::Action::ShowHelp;
            return options;
        } else if (argument == QLatin1String("-v") || argument == QLatin1String("--version")) {
            options.action = StartOptions::Action::ShowVersion;
            return options;
        } else if (argument == QLatin1String("--lang") || argument.startsWith(QLatin1String("--lang="))) {
            QString value;
            // Both "--lang=zh" and "--lang zh" are read. The value is everything after the first
            // "=", so "--lang=" fails with an empty value.
            if (argument.contains(u'='))
                value = argument.section(u'=', 1);
            else if (i + 1 < arguments.size())
                value = arguments.at(++i);
            else
                return Failure(QStringLiteral("option '--lang' needs a value: en or zh"));
            if (value != QLatin1String("en") && value != QLatin1String("zh"))
                return Failure(QStringLiteral("option '--lang' takes en or zh, not '%1'").arg(value));
            // A later --lang overrides an earlier one.
            options.english = value == QLatin1String("en");
        } else {
            // Qt accepts its options with one dash or two.
            const QStringView name = QStringView(argument).mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
            if (Contains(kQtOptionsWithValue, name))
                ++i;
            else if (!Contains(kQtSwitches, name))
                return Failure(QStringLiteral("unknown option '%1'").arg(argument));
        }
    }
    return options;
}

QString StartHelpText()
{
    return QStringLiteral(R"(Usage: corvane-elisa [OPTIONS] [FILE...]
Corvane Vet ELISA Calculator: record, calculate and report veterinary ELISA tests on 96-well plates.

Files:
  FILE.ezz         open the experiment, as Open Data does (asking first about unsaved work)
  FILE.etm         import the project configuration template into the experiment
  Only one experiment is open at a time: the first experiment file and the first template are used.

Options:
  --lang en|zh     start in English (the default) or in Chinese
  -h, --help       show this text and exit
  -v, --version    show the version and exit
  Qt's own options (-platform, -style, ...) are accepted as well.
)");
}

QString StartVersionText()
{
    return QStringLiteral("corvane-elisa %1\n").arg(QStringLiteral(CORVANE_VERSION));
}
