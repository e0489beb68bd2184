// Layout of the result report: pages, bands, the cells' texts and the copies the rendered pages keep.
#include "ReportFixtures.h"

#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "report/ReportExport.h"
#include "report/ResultReport.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

namespace {

// Tolerance for positions given in millimetres.
constexpr double kEps = 1e-6;
// Object names of the six cells a result row puts on a page, in column order.
const QStringList kRowCells = {"SampleIdCell", "WellsCell", "AverageOdCell", "ValueCell", "JudgmentCell", "RemarkCell"};
// Items that the header band puts on page 1 and that must not repeat on any later page.
const QStringList kFirstPageOnly = {
    "Logo",          "ReportTitle", "BasicsCaption", "ProductCodeLabel", "ProductCodeValue", "DispersionValue",
    "ResultsCaption"};
// Column heads: part of the page 1 header, and repeated at the top of each later page that has
// rows.
const QStringList kColumnHeads = {"SampleIdHead", "WellsHead",    "AverageOdHead",
                                  "ValueHead",    "JudgmentHead", "RemarkHead"};

// Renders the rows from MakeRows directly, without FillResultReport, with the design's record
// count set to the row count.
RenderedReport RenderRows(int n)
{
    ResultReport report;
    report.result = MakeRows(n);
    report.design.recordCount = n;
    return RenderResultReport(report);
}

// Returns the text of the only item with that name. None or several give a "<n items>" text
// instead, so the comparison fails and shows the count rather than reading a missing item.
QString Text(const RenderedPage& page, const char* name)
{
    const auto items = page.ItemsNamed(QLatin1String(name));
    return items.size() == 1 ? items.front()->text : QStringLiteral("<%1 items>").arg(items.size());
}

struct FlowCase
{
    int rows;
    int pages;
};

// With 20 rows on page 1 and 59 on later pages: 21 rows put one row on page 2; 78 leave 58 there,
// with room for the closing rule; 79 are one more than that and need a third page; 93 put 14 rows
// on page 3.
class PageFlowTest : public ::testing::TestWithParam<FlowCase>
{
};

TEST_P(PageFlowTest, EveryRowOnceInOrderAndNeverUnderTheHistogram)
{
    // Walks every page and gathers the sample IDs in page order, so they can be compared with
    // MakeRows at the end.
    const FlowCase c = GetParam();
    const CalculationResult rows = MakeRows(c.rows);
    const RenderedReport report = RenderRows(c.rows);
    ASSERT_EQ(report.PageCount(), c.pages);

    const PageItem* histogram = nullptr;
    QStringList ids;
    for (int p = 0; p < report.PageCount(); ++p) {
        const RenderedPage& page = report.pages[p];
        SCOPED_TRACE(p);
        // Page footer on every page, with its number.
        EXPECT_EQ(Text(page, "PageNumber"), QStringLiteral("%1 / %2").arg(p + 1).arg(c.pages));
        EXPECT_EQ(page.ItemsNamed("TestDateLabel").size(), 1);
        // Title, header and histogram on page 1 only.
        for (const QString& name : kFirstPageOnly)
            EXPECT_EQ(page.ItemsNamed(name).size(), p == 0 ? 1 : 0) << name.toStdString();
        EXPECT_EQ(page.ItemsNamed("OdHistogram").size(), p == 0 ? 1 : 0);
        if (p == 0)
            histogram = page.ItemsNamed("OdHistogram").front();
        // Every page with rows has the column heads above them: page 1 in its header, later pages at their top.
        const auto rowsHere = page.ItemsNamed("SampleIdCell");
        for (const QString& name : kColumnHeads) {
            const auto heads = page.ItemsNamed(name);
            // A later page shows the column heads only if it has rows.
            ASSERT_EQ(heads.size(), p == 0 || !rowsHere.isEmpty() ? 1 : 0) << name.toStdString();
            if (heads.isEmpty())
                continue;
            EXPECT_EQ(heads.front()->text, report.pages[0].ItemsNamed(name).front()->text);
            if (p > 0) {
                // Later pages put the heads at the 10 mm top margin and the first row directly
                // under them.
                EXPECT_NEAR(heads.front()->rect.top(), 10.0, kEps) << name.toStdString();
                EXPECT_NEAR(rowsHere.front()->rect.top(), heads.front()->rect.bottom(), kEps);
            }
        }

        // Rows must end at least 1 mm above the footer's test date label.
        const double footerTop = page.ItemsNamed("TestDateLabel").front()->rect.top() - 1.0;
        for (const PageItem* cell : page.ItemsNamed("SampleIdCell")) {
            ids << cell->text;
            EXPECT_LE(cell->rect.bottom(), footerTop + kEps);
            if (p == 0) {
                // On page 1, rows must also end above the histogram.
                EXPECT_LE(cell->rect.bottom(), histogram->rect.top() + kEps) << cell->text.toStdString();
            }
        }
        // The six cells of a row share one line.
        for (int i = 0; i < page.ItemsNamed("SampleIdCell").size(); ++i) {
            for (const QString& name : kRowCells)
                EXPECT_DOUBLE_EQ(page.ItemsNamed(name)[i]->rect.top(), page.ItemsNamed("SampleIdCell")[i]->rect.top());
        }
    }
    // Across all pages, every row appears exactly once and in its original order.
    EXPECT_EQ(ids, RowIds(rows));
    // The closing rule once, on the last page, below the last row.
    const RenderedPage& last = report.pages.last();
    ASSERT_EQ(last.ItemsNamed("FooterRule").size(), 1);
    for (int p = 0; p + 1 < report.PageCount(); ++p)
        EXPECT_TRUE(report.pages[p].ItemsNamed("FooterRule").isEmpty());
    // With no rows on the last page, there is nothing the rule has to stay below.
    if (!last.ItemsNamed("SampleIdCell").isEmpty()) {
        EXPECT_GE(last.ItemsNamed("FooterRule").front()->rect.top(),
                  last.ItemsNamed("SampleIdCell").last()->rect.bottom());
    }
}

// Page 1 holds 20 rows above the histogram, later pages 59 under the repeated column heads; the closing rule
// needs a little room under the last row.
INSTANTIATE_TEST_SUITE_P(RowCounts, PageFlowTest,
                         ::testing::Values(FlowCase{0, 1}, FlowCase{1, 1}, FlowCase{20, 1}, FlowCase{21, 2},
                                           FlowCase{40, 2}, FlowCase{78, 2}, FlowCase{79, 3}, FlowCase{93, 3}),
                         [](const auto& info) { return "Rows" + std::to_string(info.param.rows); });

TEST(ReportLayoutTest, BandsStandWhereTheDesignPutsThem)
{
    // All positions are in millimetres on the page. The first row's top of 121 is the 10 mm margin
    // plus the 17 mm title plus the 94 mm header.
    const RenderedReport report = RenderRows(93);
    const RenderedPage& first = report.pages[0];
    // Paper coordinates: 10 mm margins; header under the 17 mm title; first row under the 94 mm header.
    EXPECT_EQ(first.ItemsNamed("ReportTitle").front()->rect, QRectF(50.0, 10.0, 149.4, 16.4));
    EXPECT_EQ(first.ItemsNamed("ProductCodeLabel").front()->rect, QRectF(10.0, 34.6, 22.5, 5.0));
    EXPECT_NEAR(first.ItemsNamed("SampleIdCell").front()->rect.top(), 121.0, kEps);
    EXPECT_EQ(first.ItemsNamed("OdHistogram").front()->rect, QRectF(70.5, 213.1, 128.5, 59.0));
    // The 277 mm printable height below the 10 mm margin, minus 7.4 and plus 0.9, puts the page
    // number's top at 280.5.
    EXPECT_NEAR(first.ItemsNamed("PageNumber").front()->rect.top(), 10.0 + 277.0 - 7.4 + 0.9, kEps);
    // Page 2 starts with the column heads at the top of the printable area, its rows under them.
    EXPECT_EQ(report.pages[1].ItemsNamed("SampleIdHead").front()->rect, QRectF(10.0, 10.0, 24.2, 10.0));
    EXPECT_NEAR(report.pages[1].ItemsNamed("SampleIdCell").front()->rect.top(), 20.0, kEps);
    // Row variables resolve to the lists, the calculated value through value, the judgment through judgment.
    const ResultRow lastRow = MakeRows(93).rows.last();
    const RenderedPage& last = report.pages[2];
    const int i = last.ItemsNamed("SampleIdCell").size() - 1;
    EXPECT_EQ(last.ItemsNamed("WellsCell")[i]->text, lastRow.wells);
    EXPECT_EQ(last.ItemsNamed("AverageOdCell")[i]->text, lastRow.AverageOdText());
    EXPECT_EQ(last.ItemsNamed("ValueCell")[i]->text, lastRow.ValueText());
    EXPECT_EQ(last.ItemsNamed("JudgmentCell")[i]->text, lastRow.judgmentText);
    EXPECT_EQ(last.ItemsNamed("RemarkCell")[i]->text, lastRow.remark);
}

TEST(ReportLayoutTest, RowVariablesIgnoreLetterCase)
{
    // Row index 4 of MakeRows(5): S2, wells A5,B5, OD 0.1004, value 0.24, an even index so "-",
    // and remark 4.
    const CalculationResult rows = MakeRows(5);
    struct Case
    {
        const char* name;
        const char* text; // of row 4
    };
    const Case cases[] = {{"SAMPLEID", "S2"}, {"Wells", "A5,B5"}, {"averageod", "0.1004"},
                          {"VALUE", "0.24"},  {"JudGMent", "-"},  {"Remark", "remark 4"}};
    for (const Case& c : cases)
        EXPECT_EQ(ResultRowVariable(rows, c.name, 4), QString::fromUtf8(c.text)) << c.name;
    // An unknown name gives no value at all, while a known name with a row index past the end
    // gives an empty text.
    EXPECT_FALSE(ResultRowVariable(rows, "averageOds", 0).has_value());
    EXPECT_EQ(ResultRowVariable(rows, "sampleId", 99), QString());
}

// A remark keeps a typed comma as "，"; the English report prints the comma, the Chinese one the full-width sign.
TEST(ReportLayoutTest, RemarkCommasFollowTheReportsLanguage)
{
    CalculationResult rows = MakeRows(1);
    rows.rows[0].remark = QString::fromUtf16(u"PIG-1，pen 4");
    for (const bool english : {true, false}) {
        // SetEnglish is called directly here rather than through LanguageScope; the call after the
        // loop puts English back, and a failed EXPECT does not stop the test before that call.
        SetEnglish(english);
        EXPECT_EQ(ResultRowVariable(rows, "remark", 0),
                  english ? QStringLiteral("PIG-1,pen 4") : QString::fromUtf16(u"PIG-1，pen 4"));
    }
    SetEnglish(true);
}

struct TitleCase
{
    const char* kitName;
    bool english;
    const char* title;
};

class ReportTitleTest : public ::testing::TestWithParam<TitleCase>
{
};

TEST_P(ReportTitleTest, RemovesKitWordsAndAppendsReportWords)
{
    // ReportTitle reads the language when it is called, so the scope must be in place first.
    const LanguageScope language(GetParam().english);
    EXPECT_EQ(ReportTitle(QString::fromUtf8(GetParam().kitName)), QString::fromUtf8(GetParam().title));
}

// Phrases are removed only on a case-sensitive match, so "ELISA kit" with a lower-case k stays.
// English closes the gaps left behind, while Chinese keeps them, which is why the PRRS case ends
// up with two spaces. An empty kit name yields only the report words.
INSTANTIATE_TEST_SUITE_P(
    KitNames, ReportTitleTest,
    ::testing::Values(TitleCase{"猪瘟病毒抗体快速检测试剂盒", false, "猪瘟病毒抗体检测数据分析报告"},
                      TitleCase{"猪瘟病毒抗体快速检测试剂盒", true, "猪瘟病毒抗体 Test Data Analysis Report"},
                      TitleCase{"Swine Fever Antibody ELISA Kit", true,
                                "Swine Fever Antibody Test Data Analysis Report"},
                      // In English the words are joined by one space, and a gap left by a removed phrase closes.
                      TitleCase{"PRRS Ab", true, "PRRS Ab Test Data Analysis Report"},
                      TitleCase{"PRRS ELISA Kit  for Serum ", true, "PRRS for Serum Test Data Analysis Report"},
                      // Chinese joins as it always did.
                      TitleCase{"PRRS ELISA Kit 快速", false, "PRRS  检测数据分析报告"},
                      // Exact matches only, every occurrence, in the order of the rule.
                      TitleCase{"Swine Fever ELISA kit", false, "Swine Fever ELISA kit检测数据分析报告"},
                      TitleCase{"快速A快速检测试剂盒B", false, "AB检测数据分析报告"},
                      // Removing "快速" first joins "ELISA Kit", which then goes as well.
                      TitleCase{"ELISA 快速Kit", false, "检测数据分析报告"},
                      TitleCase{"伪狂犬病毒gE抗体", false, "伪狂犬病毒gE抗体检测数据分析报告"},
                      TitleCase{"", true, "Test Data Analysis Report"}));

struct HeadCase
{
    const char* formula;
    bool english;
    const char* head;
};

class CalculatedValueHeadTest : public ::testing::TestWithParam<HeadCase>
{
};

TEST_P(CalculatedValueHeadTest, NamesTheFormulasLeftSide)
{
    const LanguageScope language(GetParam().english);
    // The head is the language's word, a carriage return, and then, in parentheses, the text
    // before the first equals sign. A formula without one, or an empty formula, leaves the
    // parentheses empty.
    EXPECT_EQ(CalculatedValueHead(GetParam().formula), QString::fromUtf8(GetParam().head));
}

INSTANTIATE_TEST_SUITE_P(Formulas, CalculatedValueHeadTest,
                         ::testing::Values(HeadCase{"SP=(S-N)/(P-N)", false, "计算值\r(SP)"},
                                           HeadCase{"SP=(S-N)/(P-N)", true, "Calculated Value\r(SP)"},
                                           HeadCase{"PI=1-S/N", true, "Calculated Value\r(PI)"},
                                           HeadCase{"S/N", false, "计算值\r()"},
                                           HeadCase{"a=b=c", false, "计算值\r(a)"}, HeadCase{"", false, "计算值\r()"}));

TEST(ReportTextTest, CvAsPercentOrDash)
{
    EXPECT_EQ(CvText(0.125), "12.5%");
    EXPECT_EQ(CvText(0.0), "0.0%");
    // The CV is a fraction shown as a percentage with one decimal: 1.23456 gives 123.456, which
    // rounds to 123.5%. No CV at all gives a dash.
    EXPECT_EQ(CvText(1.23456), "123.5%");
    EXPECT_EQ(CvText(std::nullopt), "-");
}

TEST(ReportTextTest, DateIsYearMonthDayWithOneSeparator)
{
    // Only the shape is fixed: a four-digit year, a zero-padded month and day, and the same
    // non-digit separator twice. Which separator is used is left to ReportDateText.
    const QString text = ReportDateText(QDate(2026, 3, 7));
    ASSERT_EQ(text.size(), 10);
    EXPECT_EQ(text.left(4), "2026");
    EXPECT_EQ(text.mid(5, 2), "03");
    EXPECT_EQ(text.mid(8, 2), "07");
    EXPECT_EQ(text[4], text[7]);
    EXPECT_FALSE(text[4].isDigit());
}

class FillResultReportTest : public ::testing::Test
{
protected:
    void SetUp() override { FillKitFields(record); }

    // A copy of the rows with the histogram emptied, for tests that do not look at the histogram.
    CalculationResult WithoutHistogram() const
    {
        CalculationResult result = rows;
        result.histogram = {};
        return result;
    }

    ScriptedServices services;
    ExperimentRecord record{services};
    // MakeRows(25) needs two pages: 20 rows on page 1 and 5 on page 2.
    CalculationResult rows = MakeRows(25);
};

TEST_F(FillResultReportTest, WritesEveryCellFromTheRecord)
{
    const LanguageScope language(false);
    ResultReport report;
    // The expected values come from FillKitFields. Validity joins the two reference texts with a
    // semicolon, and the CV of 0.125 shows as 12.5%.
    FillResultReport(report, record, rows);
    const RenderedReport rendered = RenderResultReport(report);
    const RenderedPage& page = rendered.pages[0];
    const std::pair<const char*, QString> expected[] = {
        {"ProductCodeValue", "DH-0421"},
        {"KitNameValue", QStringLiteral("猪瘟病毒抗体快速检测试剂盒")},
        {"KitLotValue", "L2026-11"},
        {"KitBrandValue", "Corvane"},
        {"TestMethodValue", "ELISA"},
        {"JudgmentMethodValue", JudgmentMethod::FromIndex(0).ChineseName()},
        {"ValidityValue", "N<=0.3;P>=0.6"},
        {"ThresholdValue", "SP=(S-N)/(P-N)"},
        {"NegativeValue", "SP<0.4"},
        {"PositiveValue", "SP>=0.4"},
        {"DispersionValue", "12.5%"},
        {"ReportTitle", QStringLiteral("猪瘟病毒抗体检测数据分析报告")},
        {"ValueHead", QStringLiteral("计算值\r(SP)")},
        {"TesterValue", "Li Wei"},
        {"ReviewerValue", "Zhang Min"},
        {"TestDateValue", ReportDateText(QDate(2026, 12, 5))},
        {"BasicsCaption", QStringLiteral("一、基本参数")},
        {"TestDateLabel", QStringLiteral("检测时间：")},
    };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(Text(page, name), text) << name;
    EXPECT_EQ(rendered.PageCount(), 2);
    // The rendered report keeps the title, the histogram title and the bars next to its pages.
    EXPECT_EQ(rendered.title, QStringLiteral("猪瘟病毒抗体检测数据分析报告"));
    EXPECT_EQ(rendered.histogramTitle, QStringLiteral("OD分布直方图"));
    EXPECT_EQ(rendered.histogram.bars, MakeHistogram().bars);
}

TEST_F(FillResultReportTest, LabelsFollowTheLanguageAtFillTime)
{
    // Labels take the language that is active when FillResultReport runs.
    const LanguageScope language(true);
    ResultReport report;
    FillResultReport(report, record, rows);
    const RenderedPage page = RenderResultReport(report).pages[0];
    const std::pair<const char*, const char*> expected[] = {
        {"BasicsCaption", "1. Basic Parameters"}, {"ProductCodeLabel", "Kit No."},    {"TestMethodLabel", "Test"},
        {"JudgmentMethodLabel", "Method"},        {"ValidityLabel", "Validity"},      {"DispersionLabel", "CV"},
        {"ResultsCaption", "3. Result Data"},     {"WellsHead", "Well Position"},     {"RemarkHead", "Remarks"},
        {"TesterLabel", "Tested By: "},           {"ReviewerLabel", "Reviewed By: "}, {"TestDateLabel", "Test Time: "},
        {"ValueHead", "Calculated Value\r(SP)"},
    };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(Text(page, name), text) << name;
}

TEST_F(FillResultReportTest, EveryPageSaysWhoSignedItOrThatItIsNotReleased)
{
    const LanguageScope language(true);
    const QString released = "Released by Zhang Min, 2026-12-06 10:00 (revision 2)";
    const struct
    {
        const char* name;
        ReportSignOff signOff;
        QString line;
        QString fingerprint;
    } cases[] = {
        {"Draft", {}, "Not released", ""},
        {"RecordedDraft", {"", "0123456789ab"}, "Not released", "Fingerprint 0123456789ab"},
        {"Released", {released, "ba9876543210"}, released, "Fingerprint ba9876543210"},
    };
    // For each case, the sign-off line and the fingerprint text must appear on both pages, below
    // the middle of the page number and ending at least 5 mm above the bottom of the 297 mm page,
    // and must also go into the XMP metadata.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultReport report;
        FillResultReport(report, record, rows);
        SetReportSignOff(report, c.signOff);
        const RenderedReport rendered = RenderResultReport(report);
        ASSERT_EQ(rendered.PageCount(), 2) << "the sign-off takes no room from the rows";
        for (const RenderedPage& page : rendered.pages) {
            EXPECT_EQ(Text(page, "SignOffValue"), c.line);
            EXPECT_EQ(Text(page, "FingerprintValue"), c.fingerprint);
            const QRectF line = page.ItemsNamed("SignOffValue").front()->rect;
            EXPECT_GT(line.top(), page.ItemsNamed("PageNumber").front()->rect.center().y());
            EXPECT_LE(line.bottom(), 297.0 - 5.0) << "inside what printers print";
        }
        EXPECT_EQ(rendered.signOff, c.line);
        const QByteArray xmp = ReportXmpMetadata(rendered);
        EXPECT_TRUE(xmp.contains(c.line.toUtf8())) << xmp.toStdString();
        EXPECT_EQ(xmp.contains(c.signOff.fingerprint.toUtf8()), true);
    }
}

TEST_F(FillResultReportTest, EmptyValidityAndNoMethodAndNoCv)
{
    record.SetText(ExperimentRecord::Reference1, {});
    record.SetText(ExperimentRecord::Reference2, {});
    record.SetMethod(JudgmentMethod::FromIndex(-1));
    rows.cv.reset();
    ResultReport report;
    FillResultReport(report, record, WithoutHistogram());
    const RenderedPage page = RenderResultReport(report).pages[0];
    // Two empty references still give the separator on its own, method index -1 gives an empty
    // name, and no CV gives a dash.
    EXPECT_EQ(Text(page, "ValidityValue"), ";");
    EXPECT_EQ(Text(page, "JudgmentMethodValue"), "");
    EXPECT_EQ(Text(page, "DispersionValue"), "-");
}

TEST_F(FillResultReportTest, FilledTextsAreShownLiterally)
{
    // Bracketed names that look like row variables or page fields, in the record or in a remark,
    // must come out as typed and not be expanded.
    record.SetText(ExperimentRecord::KitName, QStringLiteral("Kit [sampleId] [PAGE#]"));
    rows.rows[0].remark = QStringLiteral("[wells]");
    ResultReport report;
    FillResultReport(report, record, WithoutHistogram());
    const RenderedPage page = RenderResultReport(report).pages[0];
    EXPECT_EQ(Text(page, "KitNameValue"), "Kit [sampleId] [PAGE#]");
    EXPECT_EQ(page.ItemsNamed("RemarkCell").front()->text, "[wells]");
}

TEST_F(FillResultReportTest, RenderedPagesKeepTheirCopies)
{
    const LanguageScope language(false);
    // Renders once, then destroys the report, edits the record, replaces the rows and switches the
    // language; the pages must still hold every text as it was rendered.
    std::unique_ptr<ResultReport> report = std::make_unique<ResultReport>();
    FillResultReport(*report, record, rows);
    const RenderedReport rendered = RenderResultReport(*report);
    // A copy taken right after rendering, to compare item by item.
    const RenderedReport before = rendered;

    // The report and the record change or go away, the language switches: the pages stay as they were rendered.
    report.reset();
    record.SetText(ExperimentRecord::KitName, QStringLiteral("other"));
    rows = MakeRows(2);
    // The test's LanguageScope restores the earlier language when the test ends.
    SetEnglish(true);

    ASSERT_EQ(rendered.PageCount(), before.PageCount());
    for (int p = 0; p < rendered.PageCount(); ++p) {
        ASSERT_EQ(rendered.pages[p].items.size(), before.pages[p].items.size());
        for (int i = 0; i < rendered.pages[p].items.size(); ++i)
            EXPECT_EQ(rendered.pages[p].items[i].text, before.pages[p].items[i].text);
    }
    EXPECT_EQ(Text(rendered.pages[0], "TestDateLabel"), QStringLiteral("检测时间："));
    EXPECT_EQ(Text(rendered.pages[0], "KitNameValue"), QStringLiteral("猪瘟病毒抗体快速检测试剂盒"));
    // The 25th row, index 24, is sample S22 (24 - 2) and the last row on page 2.
    EXPECT_EQ(rendered.pages[1].ItemsNamed("SampleIdCell").last()->text, "S22");
}

} // namespace
