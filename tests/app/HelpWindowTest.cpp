// The help window and the outline of its two guides.
#include "app/HelpWindow.h"
#include "lang/Language.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One language's guide: the function that builds it and the texts it must contain, so the same
// checks run on both translations.
struct GuideCase
{
    const char* name;
    QString (*guide)();
    QString welcome;
    QStringList headings;
    QString bullet;
    QStringList topics; // the day's work the guide must describe, in its language
};

class Guide : public ::testing::TestWithParam<GuideCase>
{
};

TEST_P(Guide, HasWelcomeSevenSectionsInOrderAndASupportLine)
{
    const GuideCase& c = GetParam();
    const QString text = c.guide();
    // The pattern matches a line feed that follows anything but a carriage return, so a bare LF
    // after any character fails the check before the text is split on CR LF alone.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n")))) << "lines end with CR LF";
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.constFirst(), c.welcome);

    // Each heading must be found after the one before it. indexOf gives -1 for a missing heading,
    // which also fails against the starting value of -1, because -1 is not greater than -1.
    int previous = -1;
    for (const QString& heading : c.headings) {
        const int at = lines.indexOf(heading);
        ASSERT_GT(at, previous) << heading.toStdString();
        EXPECT_TRUE(lines.at(at - 1).isEmpty()) << "sections are separated by an empty line";
        previous = at;
    }
    // The guide must end with its support line.
    EXPECT_TRUE(lines.constLast().contains(QStringLiteral("400-555-0196")));
    // Bullets start a line after two spaces of indent and use the mark of the guide's own
    // language.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n  ") + c.bullet));
    // These facts are checked in the same ASCII form in both languages, so the Chinese guide must
    // also spell out the file extensions, the cut-offs and the method name.
    for (const char* fact : {"export", "import", ".ezz", ".etm", "N<=0.3", "P>=0.6", "ELISA"})
        EXPECT_TRUE(text.contains(QLatin1String(fact))) << fact;
    // Methods 1 to 6 must each appear as a numbered item at the start of a line, indented six
    // spaces.
    for (int method = 1; method <= 6; ++method)
        EXPECT_TRUE(text.contains(QStringLiteral("\r\n      %1) ").arg(method)));
    // The standard curve's two worked kits, a rising and a falling one, with their criteria in C.
    for (const char* fact : {"4PL", "STD1", "C<5", "C>=5", "C<50", "ng/L"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(fact))) << fact;
    // The plate is numbered blanks, controls, standards, then samples; no longer samples first.
    EXPECT_FALSE(text.contains(QStringLiteral("S6"))) << "the old numbering order";
    // Dilution is written both as a ratio and as a fraction, and the paste shortcut is named.
    for (const char* fact : {"1:10", "1/10", "Ctrl+V"})
        EXPECT_TRUE(text.contains(QLatin1String(fact))) << fact;
    // The topics differ per language, so each guide is checked against the words it is expected to
    // use.
    for (const QString& topic : c.topics)
        EXPECT_TRUE(text.contains(topic)) << topic.toStdString();
}

// Each case's name field is passed to gtest as the parameter name, giving the suffixes English and
// Chinese instead of numeric indexes.
INSTANTIATE_TEST_SUITE_P(
    Languages, Guide,
    ::testing::Values(GuideCase{"English",
                                &EnglishUserGuide,
                                QStringLiteral("Welcome to Corvane Vet ELISA Calculator!"),
                                {QStringLiteral("[1. Main Window]"), QStringLiteral("[2. Experiment Setup]"),
                                 QStringLiteral("[3. Microplate Reader Reading]"),
                                 QStringLiteral("[4. Calculation & Report]"), QStringLiteral("[5. Data Management]"),
                                 QStringLiteral("[6. Project Config Import]"), QStringLiteral("[7. Language Switch]")},
                                QStringLiteral("- "),
                                {QStringLiteral("order B (blanks), P (positive controls), N (negative controls), STD1"),
                                 QStringLiteral("Experiment records"), QStringLiteral("Review and sign"),
                                 QStringLiteral("Amend"), QStringLiteral("Import sample list…"),
                                 QStringLiteral("barcode scanner")}},
                      GuideCase{"Chinese",
                                &ChineseUserGuide,
                                QStringLiteral("欢迎使用岱禾动物疫病计算软件！"),
                                {QStringLiteral("【一、主界面】"), QStringLiteral("【二、实验设置】"),
                                 QStringLiteral("【三、酶标仪读数】"), QStringLiteral("【四、计算与报告】"),
                                 QStringLiteral("【五、数据管理】"), QStringLiteral("【六、项目配置导入】"),
                                 QStringLiteral("【七、语言切换】")},
                                QStringLiteral("· "),
                                {QStringLiteral("顺序为B（空白）、P（阳性对照）、N（阴性对照）"),
                                 QStringLiteral("实验记录"), QStringLiteral("审核签发"), QStringLiteral("“修改”"),
                                 QStringLiteral("导入样本清单…"), QStringLiteral("扫码枪")}}),
    [](const auto& info) { return std::string(info.param.name); });

// Tests here may leave the program in Chinese. TearDown restores English so that later tests,
// which compare English texts, do not depend on the order in which tests run.
class HelpWindowTest : public ::testing::Test
{
protected:
    void TearDown() override { SetEnglish(true); }
};

TEST_F(HelpWindowTest, ShowsTheGuideReadOnlyWrappedWithAVerticalScrollBar)
{
    // The window is built after English is set, so its first labels are checked in English.
    SetEnglish(true);
    HelpWindow help;
    EXPECT_EQ(help.windowTitle(), QStringLiteral("User Guide"));
    EXPECT_EQ(help.heading->text(), QStringLiteral("User Guide"));
    EXPECT_EQ(help.closeButton->text(), QStringLiteral("Close"));
    // The guide must not be editable, and it wraps at the widget's width, so only vertical
    // scrolling is ever needed.
    EXPECT_TRUE(help.guideText->isReadOnly());
    EXPECT_EQ(help.guideText->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(help.guideText->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_NE(help.guideText->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The expected count comes from splitting the source text on CR LF, so each source line must
    // become exactly one block of the shown document.
    EXPECT_EQ(help.guideText->document()->blockCount(), EnglishUserGuide().split(QStringLiteral("\r\n")).size())
        << "CR LF makes one line break, not two";

    // The same window object, built in English, must now show the Chinese title, the Chinese
    // button and the Chinese guide's first line, so an existing window follows the language.
    SwitchLanguage(false);
    EXPECT_EQ(help.windowTitle(), QStringLiteral("使用帮助"));
    EXPECT_EQ(help.closeButton->text(), QStringLiteral("关闭"));
    EXPECT_EQ(help.guideText->toPlainText().split(QLatin1Char('\n')).constFirst(),
              QStringLiteral("欢迎使用岱禾动物疫病计算软件！"));
}

TEST_F(HelpWindowTest, CloseButtonOnlyHidesTheWindow)
{
    // The window is created on the heap with no parent. The QPointer turns null if the click
    // deletes the window, which tells hiding apart from closing with deletion.
    auto* help = new HelpWindow;
    QPointer<HelpWindow> alive = help;
    help->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    QTest::mouseClick(help->closeButton, Qt::LeftButton);
    EXPECT_TRUE(alive);
    EXPECT_FALSE(help->isVisible());
    // The window survived the click, so it is deleted here.
    delete help;
}

} // namespace
