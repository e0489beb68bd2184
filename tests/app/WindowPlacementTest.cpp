// Where the main window opens, how small it may get, and what is kept of it between runs.
#include "app/WindowPlacement.h"
#include "app/MainWindow.h"
#include "experiment/ExperimentEditor.h"
#include "support/ScriptedServices.h"

#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

// Declared in Qt's namespace so that googletest finds it for QRect by argument lookup; a failing
// rectangle prints as, for example, "326,130 1268x789".
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}
QT_END_NAMESPACE

namespace {

// The size the window asks for, passed to ChoosePlacement in every case below.
const QSize kDesign(1268, 789);

struct PlacementCase
{
    const char* name;
    // nullopt is a first run with nothing kept.
    std::optional<WindowPlacement> saved;
    QList<QRect> areas; // available areas, the window's own screen first
    WindowPlacement expected;
};

class Placement : public ::testing::TestWithParam<PlacementCase>
{
};

// Only the geometry and the maximised flag are compared.
TEST_P(Placement, FitsTheScreen)
{
    const PlacementCase& c = GetParam();
    const WindowPlacement placement = ChoosePlacement(c.saved, kDesign, c.areas);
    EXPECT_EQ(placement.geometry, c.expected.geometry);
    EXPECT_EQ(placement.maximized, c.expected.maximized);
}

const QRect kLaptop(0, 0, 1366, 740); // 1366 x 768 below a 28-pixel panel
const QRect kDesktop(0, 0, 1920, 1050);
const QRect kRightScreen(1920, 0, 1600, 900);

// Worked numbers: on the desktop, 1920 - 1268 = 652 and 1050 - 789 = 261 halve to 326 and 130; on
// the right screen, 1920 + (1600 - 1268) / 2 = 2086 and (900 - 789) / 2 = 55. The laptop's 740 is
// less than 789, so the window is maximised with its normal height cut to 740. A saved place at x
// 2000 with only the laptop, or one reaching 300 + 1268 = 1568 past 1366, is dropped and the
// laptop choice is used instead.
INSTANTIATE_TEST_SUITE_P(
    Screens, Placement,
    ::testing::Values(PlacementCase{"LaptopMaximises", std::nullopt, {kLaptop}, {QRect(0, 0, 1268, 740), true}},
                      PlacementCase{"DesktopCentres", std::nullopt, {kDesktop}, {QRect(326, 130, 1268, 789), false}},
                      PlacementCase{"CentresOnItsOwnScreen",
                                    std::nullopt,
                                    {kRightScreen, kDesktop},
                                    {QRect(2086, 55, 1268, 789), false}},
                      PlacementCase{"SavedPlaceKept",
                                    WindowPlacement{QRect(100, 30, 1100, 700), false},
                                    {kLaptop},
                                    {QRect(100, 30, 1100, 700), false}},
                      PlacementCase{"SavedMaximisedKept",
                                    WindowPlacement{QRect(10, 10, 1200, 700), true},
                                    {kLaptop},
                                    {QRect(10, 10, 1200, 700), true}},
                      PlacementCase{"SavedOnASecondScreenThatIsStillThere",
                                    WindowPlacement{QRect(2000, 40, 1300, 800), false},
                                    {kDesktop, kRightScreen},
                                    {QRect(2000, 40, 1300, 800), false}},
                      PlacementCase{"SavedOnAScreenThatIsGone",
                                    WindowPlacement{QRect(2000, 40, 1300, 800), false},
                                    {kLaptop},
                                    {QRect(0, 0, 1268, 740), true}},
                      PlacementCase{"SavedPartlyOffTheScreen",
                                    WindowPlacement{QRect(300, 100, 1268, 789), false},
                                    {kLaptop},
                                    {QRect(0, 0, 1268, 740), true}}),
    [](const auto& info) { return std::string(info.param.name); });

// Saving and loading go through an INI file in a temporary folder, so the user's own settings are
// neither read nor written.
TEST(Placement, IsKeptBetweenRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath(QStringLiteral("placement.ini")), QSettings::IniFormat);
    EXPECT_FALSE(LoadPlacement(settings).has_value()) << "a first run has nothing kept";

    ScriptedServices services;
    MainWindow window(services);
    window.setGeometry(40, 30, 1100, 700);
    SavePlacement(window, settings);
    // sync writes the file, so the second QSettings reads it back as the next run would.
    settings.sync();

    QSettings next(dir.filePath(QStringLiteral("placement.ini")), QSettings::IniFormat);
    const std::optional<WindowPlacement> kept = LoadPlacement(next);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->geometry, QRect(40, 30, 1100, 700));
    EXPECT_FALSE(kept->maximized);
}

TEST(Placement, TheWindowShrinksToTheSmallestSizeAndTheEditorScrolls)
{
    ScriptedServices services;
    MainWindow window(services);
    window.show();
    // The window cannot shrink below kSmallestMainWindow, and at exactly that size nothing inside
    // forces it to grow.
    EXPECT_EQ(window.minimumSize(), kSmallestMainWindow);
    window.resize(kSmallestMainWindow);
    EXPECT_EQ(window.size(), kSmallestMainWindow) << "nothing inside asks for more";
    ASSERT_NE(window.Editor(), nullptr);
    const QSize full = window.Editor()->FullSize();
    // At the smallest size the editor cannot show its FullSize, so it must sit in a scroll area.
    EXPECT_GT(full.width(), window.Editor()->width()) << "the editor is wider than what the window gives it";
    EXPECT_NE(window.Editor()->findChild<QScrollArea*>(), nullptr);
    // The design size fits the whole editor, with at least 103 pixels of height to spare beyond
    // it.
    EXPECT_GE(window.DesignSize().width(), full.width());
    EXPECT_GE(window.DesignSize().height(), full.height() + 73 + 30);
}

TEST(Placement, AWindowOpenedAtTheDesignSizeShowsTheWholeEditor)
{
    ScriptedServices services;
    MainWindow window(services);
    window.resize(window.DesignSize());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NE(window.Editor(), nullptr);
    // The editor's captions settle once on screen; the window takes what they grew by.
    QTest::qWait(50);
    const QSize full = window.Editor()->FullSize();
    // Maximising is accepted only when the editor's full size exceeds the available screen in some
    // direction; otherwise the window must hold the whole editor.
    if (window.isMaximized()) {
        const QSize screen = window.screen()->availableGeometry().size();
        EXPECT_TRUE(full.width() > screen.width() || full.height() > screen.height())
            << "maximised although the screen has room for the whole editor";
        return;
    }
    EXPECT_GE(window.Editor()->width(), full.width());
    EXPECT_GE(window.Editor()->height(), full.height()) << "the editor would open with scroll bars";
}

} // namespace
