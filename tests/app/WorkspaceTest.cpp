// The tabbed workspace on its own: finding, embedding and closing windows, the glyph and the tab painting.
#include "app/Workspace.h"
#include "lang/Language.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A plain window whose close events are counted through a counter owned by the fixture; it accepts
// every close, so closing goes ahead.
class Form final : public QWidget
{
public:
    // The object name is what the workspace records for the page, as PageHint later shows.
    Form(const QString& name, int* closes) : m_closes(closes) { setObjectName(name); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++*m_closes;
        event->accept();
    }

private:
    int* m_closes;
};

class WorkspaceTest : public ::testing::Test
{
protected:
    // The workspace is shown and exposed before any tab is added, so tab geometry, glyph placement
    // and painting are measured on a real window.
    void SetUp() override
    {
        tabs = std::make_unique<Workspace>();
        tabs->resize(800, 400);
        tabs->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tabs.get()));
    }

    Form* AddForm(const QString& name, const QString& caption)
    {
        auto* form = new Form(name, &closes);
        tabs->ShowWindow(form, caption);
        // Lets pending events run, so the new tab and the glyph are placed before the caller
        // checks them.
        QCoreApplication::processEvents();
        return form;
    }
    QLabel* Glyph() const { return tabs->CloseGlyph(); }
    QImage Shot() const { return tabs->grab().toImage(); }

    std::unique_ptr<Workspace> tabs;
    int closes = 0;
};

TEST_F(WorkspaceTest, ShowingTheSameWindowTwiceActivatesItsTabInsteadOfAddingOne)
{
    Form* editor = AddForm(QStringLiteral("ExperimentEditor"), QStringLiteral("Experiment Setup"));
    Form* report = AddForm(QStringLiteral("ReportPreviewWindow"), QStringLiteral("Experiment Report"));
    ASSERT_EQ(tabs->count(), 2);
    tabs->setCurrentIndex(0);

    // Showing a form already in the workspace only activates its tab: the count stays 2, and the
    // caption keeps its first text instead of "Other caption".
    tabs->ShowWindow(report, QStringLiteral("Other caption"));
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->currentIndex(), 1);
    // The caption carries kCaptionPadding, trailing spaces that widen the tab.
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Experiment Report           "));
    EXPECT_EQ(Workspace::PageHint(tabs->widget(1)), QStringLiteral("ReportPreviewWindow"));
    EXPECT_EQ(report->parentWidget(), tabs->widget(1));
    EXPECT_FALSE(report->isWindow()) << "an embedded window loses its frame";
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(editor->parentWidget(), tabs->widget(0));

    // A null window is ignored.
    tabs->ShowWindow(nullptr, QStringLiteral("nothing"));
    EXPECT_EQ(tabs->count(), 2);
}

TEST_F(WorkspaceTest, CaptionsFollowTheLanguage)
{
    AddForm(QStringLiteral("ExperimentEditor"), QStringLiteral("实验设置"));
    AddForm(QStringLiteral("ReportPreviewWindow"), QStringLiteral("实验报告"));
    AddForm(QStringLiteral("Other"), QStringLiteral("Not in the dictionary"));
    const auto captions = [this] {
        QStringList texts;
        // chopped strips the padding, leaving the caption as it is shown in the current language.
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i).chopped(Workspace::kCaptionPadding.size());
        return texts;
    };
    EXPECT_EQ(captions(), (QStringList{"Experiment Setup", "Experiment Report", "Not in the dictionary"}));
    SwitchLanguage(false);
    // Captions found in the dictionary follow the switch both ways; the unknown one is left as
    // given.
    EXPECT_EQ(captions(), (QStringList{"实验设置", "实验报告", "Not in the dictionary"}));
    SwitchLanguage(true);
    EXPECT_EQ(captions(), (QStringList{"Experiment Setup", "Experiment Report", "Not in the dictionary"}));
    EXPECT_TRUE(tabs->tabText(0).endsWith(Workspace::kCaptionPadding));
}

TEST_F(WorkspaceTest, GlyphSitsTenPixelsInsideTheActiveTabAndNeverOnTheFirst)
{
    AddForm(QStringLiteral("ExperimentEditor"), QStringLiteral("Experiment Setup"));
    // With only the first tab there is no glyph: the first page never gets one.
    EXPECT_TRUE(Glyph()->isHidden());
    AddForm(QStringLiteral("ReportPreviewWindow"), QStringLiteral("Experiment Report"));
    ASSERT_FALSE(Glyph()->isHidden());

    const QRect tab = tabs->DrawnTabRect(1);
    const QRect glyph = Glyph()->geometry();
    EXPECT_EQ(glyph.size(), QSize(14, 14));
    EXPECT_EQ(glyph.x() + glyph.width(), tab.x() + tab.width() - 10);
    EXPECT_EQ(tab.height(), Workspace::kTabHeight);
    // center() gives whole pixels; doubling both sides turns the 3 into a limit of a one-pixel
    // difference, since 2 * 1 = 2 ≤ 3 and 2 * 2 = 4 > 3.
    EXPECT_LE(std::abs((glyph.center().y() * 2 + 1) - (tab.center().y() * 2 + 1)), 3) << "vertically centred";
    QFont bold = tabs->tabBar()->font();
    bold.setBold(true);
    // The glyph must start right of 17 pixels plus the caption's width in bold.
    EXPECT_GT(glyph.x(), tab.x() + 17 + QFontMetrics(bold).horizontalAdvance(QStringLiteral("Experiment Report")))
        << "the glyph does not cover the bold caption";

    tabs->setCurrentIndex(0);
    EXPECT_TRUE(Glyph()->isHidden());
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(Glyph()->isHidden());
}

struct CloseTabCase
{
    // The tab made current before the click, and the tab expected to be current after it.
    int active;
    int activeAfter;
};

class CloseGlyph : public WorkspaceTest, public ::testing::WithParamInterface<CloseTabCase>
{
};

TEST_P(CloseGlyph, ClosesTheWindowAndActivatesTheTabToItsLeft)
{
    AddForm(QStringLiteral("ExperimentEditor"), QStringLiteral("Experiment Setup"));
    AddForm(QStringLiteral("windowA"), QStringLiteral("A"));
    AddForm(QStringLiteral("windowB"), QStringLiteral("B"));
    tabs->setCurrentIndex(GetParam().active);
    // The form is found in its page by the name PageHint gives; the QPointer turns null once the
    // form is deleted.
    QPointer<QWidget> closing = tabs->currentWidget()->findChild<QWidget*>(Workspace::PageHint(tabs->currentWidget()));
    ASSERT_TRUE(closing);

    // (7, 7) is the middle of the 14-by-14 glyph.
    QTest::mouseClick(Glyph(), Qt::LeftButton, {}, QPoint(7, 7));

    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(closing) << "the window goes with its page";
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->currentIndex(), GetParam().activeAfter);
    EXPECT_EQ(Glyph()->isHidden(), GetParam().activeAfter == 0);
}

// Closing tab 1 leaves tab 0, where the glyph hides; closing tab 2 leaves tab 1.
INSTANTIATE_TEST_SUITE_P(Tabs, CloseGlyph, ::testing::Values(CloseTabCase{1, 0}, CloseTabCase{2, 1}));

TEST_F(WorkspaceTest, GlyphLeavesPagesAloneThatHoldNoWindowOfTheirName)
{
    AddForm(QStringLiteral("ExperimentEditor"), QStringLiteral("Experiment Setup"));
    auto* host = new QWidget;
    auto* control = new QLabel(host);
    control->setObjectName(QStringLiteral("plainControl"));
    tabs->ShowWindow(control, QStringLiteral("Control"));
    // Deleting host must not take the page with it.
    delete host;
    ASSERT_EQ(tabs->count(), 2);

    tabs->CloseActivePage();
    EXPECT_EQ(tabs->count(), 2) << "a control that was never a window is not closed";
    EXPECT_EQ(closes, 0);
}

TEST_F(WorkspaceTest, TabsArePaintedInTheirColoursWithTheGreyGlyphOnInactiveLaterTabs)
{
    AddForm(QStringLiteral("ExperimentEditor"), QStringLiteral("Experiment Setup"));
    AddForm(QStringLiteral("ReportPreviewWindow"), QStringLiteral("Experiment Report"));
    tabs->setCurrentIndex(0);
    QCoreApplication::processEvents();
    const QImage shot = Shot();
    const QRect first = tabs->DrawnTabRect(0);
    const QRect second = tabs->DrawnTabRect(1);
    // Reads one pixel of the grab as a "#rrggbb" name.
    const auto colour = [&](int x, int y) { return QColor(shot.pixel(x, y)).name(); };

    EXPECT_EQ(colour(first.x() + 8, first.y() + 8), QStringLiteral("#f0f0f0")) << "active fill";
    EXPECT_EQ(colour(first.x() + 2, first.center().y()), QStringLiteral("#5aa1cf")) << "active frame";
    EXPECT_EQ(colour(second.x() + 8, second.y() + 8), QStringLiteral("#e5f4fb")) << "inactive fill";
    // A point 20 pixels past the last tab must have the inactive fill, so the row is filled to its
    // end.
    EXPECT_EQ(colour(second.right() + 20, second.center().y()), QStringLiteral("#e5f4fb")) << "rest of the row";
    EXPECT_EQ(colour(second.center().x(), Workspace::kTabHeight + 3), QStringLiteral("#5aa1cf"))
        << "base line under inactive tabs";
    // The grey glyph's one-pixel border, left edge, halfway down.
    const int glyphLeft = second.x() + second.width() - 14 - 8;
    const int glyphTop = second.y() + 5 + (second.height() - 8 - 14) / 2;
    EXPECT_EQ(colour(glyphLeft, glyphTop + 7), QStringLiteral("#919191"));
    // The same height near the first tab's right edge must not be the grey border, since the first
    // tab has no glyph.
    EXPECT_NE(colour(first.x() + first.width() - 22, glyphTop + 7), QStringLiteral("#919191"))
        << "no glyph on the first tab";
}

TEST_F(WorkspaceTest, TabIsWideEnoughForItsPaddedCaption)
{
    AddForm(QStringLiteral("ExperimentEditor"), QStringLiteral("Experiment Setup"));
    // Measured in the workspace's font, with the same trailing spaces the caption gets.
    const int padded = tabs->fontMetrics().horizontalAdvance(QStringLiteral("Experiment Setup           "));
    EXPECT_GE(tabs->DrawnTabRect(0).width(), padded);
}

} // namespace
