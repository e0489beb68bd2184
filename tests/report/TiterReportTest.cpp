// The result report's titer parts: present only for kits with titer settings, and filled from the flock statistics.
#include "ReportFixtures.h"

#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "report/ResultReport.h"
#include "report/TiterReport.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

namespace {

// Rows B, N, P, S1, S2, S3: S1 without a titer, S2 1597, S3 412.
CalculationResult RowsWithTiters()
{
    // Indices 4 and 5 are S2 and S3. The summary's entries follow the same sample order, and the
    // first has std::nullopt because S1 has no titer.
    CalculationResult rows = MakeRowsWithTiters(6);
    rows.rows[4].titer = 1597.0793;
    rows.rows[5].titer = 411.5436;
    // The titers are given unrounded so the report's rounding shows: 1597.0793 prints as "1597"
    // and 411.5436 as "412".
    rows.titerSummary =
        SummariseTiters({{std::nullopt, true, false}, {1597.0793, true, true}, {411.5436, true, true}}, {396, 1000});
    return rows;
}

class TiterReportTest : public ::testing::Test
{
protected:
    RenderedReport Render(const CalculationResult& rows)
    {
        ResultReport report;
        FillResultReport(report, m_record, rows);
        return RenderResultReport(report);
    }

    // Collects the text of every item with the given name, in the order the page holds them.
    static QStringList Texts(const RenderedPage& page, const char* name)
    {
        QStringList texts;
        for (const PageItem* item : page.ItemsNamed(QLatin1String(name)))
            texts << item->text;
        return texts;
    }

    ScriptedServices m_services;
    // m_record is built on m_services. Members initialise in declaration order, so m_services must
    // stay declared first.
    ExperimentRecord m_record{m_services};
};

TEST_F(TiterReportTest, KitsWithoutTitersKeepTheLayout)
{
    const RenderedPage page = Render(MakeRows(6)).pages.at(0);
    EXPECT_TRUE(page.ItemsNamed(QStringLiteral("TiterCell")).isEmpty());
    EXPECT_TRUE(page.ItemsNamed(QStringLiteral("TiterProfile")).isEmpty());
    EXPECT_TRUE(page.ItemsNamed(QStringLiteral("TiterNote")).isEmpty());
    // Without a titer column the remark cell keeps its full 51.0 mm width.
    EXPECT_DOUBLE_EQ(page.ItemsNamed(QStringLiteral("RemarkCell")).first()->rect.width(), 51.0);
}

TEST_F(TiterReportTest, RowsShowTheirTitersAndThePlateItsStatistics)
{
    SetEnglish(true);
    const RenderedReport rendered = Render(RowsWithTiters());
    const RenderedPage& page = rendered.pages.at(0);
    EXPECT_EQ(Texts(page, "TiterHead"), QStringList{"Titer"});
    // Rows B, N and P show nothing, S1 shows "-" for its missing titer, and S2 and S3 show their
    // rounded titers.
    EXPECT_EQ(Texts(page, "TiterCell"), (QStringList{"", "", "", "-", "1597", "412"}));
    // The titer column takes its width from the remarks, which still end at the right margin.
    const QRectF remarks = page.ItemsNamed(QStringLiteral("RemarkCell")).first()->rect;
    const QRectF titer = page.ItemsNamed(QStringLiteral("TiterCell")).first()->rect;
    EXPECT_LE(titer.right(), remarks.left());
    // The remarks still end 190 mm to the right of the sample-id head's left edge, within 0.2 mm.
    EXPECT_NEAR(remarks.right(), page.ItemsNamed(QStringLiteral("SampleIdHead")).first()->rect.left() + 190.0, 0.2);

    EXPECT_EQ(Texts(page, "TiterGmtLabel"), QStringList{"GMT"});
    EXPECT_EQ(Texts(page, "TiterGmt"), QStringList{"811"}); // sqrt(1597.08 * 411.54)
    // The mean is (1597.0793 + 411.5436) / 2 = 1004.31, shown as "1004". "66.7%" is 2 of the 3
    // summary entries.
    EXPECT_EQ(Texts(page, "TiterMean"), QStringList{"1004"});
    EXPECT_EQ(Texts(page, "TiterPositive"), QStringList{"66.7%"});
    EXPECT_EQ(Texts(page, "TiterMin"), QStringList{"412"});
    EXPECT_EQ(Texts(page, "TiterMax"), QStringList{"1597"});
    // 83.5% uses the sample standard deviation: |1597.08 − 411.54| / √2 = 838.3, and 838.3 /
    // 1004.31 = 83.5%. A population deviation would give 59.0%.
    EXPECT_EQ(Texts(page, "TiterCv"), QStringList{"83.5%"});
    ASSERT_EQ(Texts(page, "TiterNote").size(), 1);
    EXPECT_TRUE(Texts(page, "TiterNote").first().contains(QStringLiteral("no titer")));
    EXPECT_EQ(page.ItemsNamed(QStringLiteral("TiterProfile")).size(), 1);
    // The chart's title is kept on the rendered report, not as a page item.
    EXPECT_EQ(rendered.titerProfileTitle, QStringLiteral("Titer Groups"));
}

TEST_F(TiterReportTest, TheTiterHeadRepeatsWithTheOtherHeadsOnLaterPages)
{
    // Ninety rows need at least two pages. The empty summary shows that repeated heads do not
    // depend on the statistics.
    CalculationResult rows = MakeRowsWithTiters(90);
    rows.titerSummary = SummariseTiters({}, {});
    const RenderedReport rendered = Render(rows);
    ASSERT_GE(rendered.PageCount(), 2);
    const RenderedPage& second = rendered.pages.at(1);
    EXPECT_EQ(second.ItemsNamed(QStringLiteral("TiterHead")).size(), 1);
    EXPECT_EQ(second.ItemsNamed(QStringLiteral("SampleIdHead")).size(), 1);
    // The titer head must sit on the same line as the other column heads.
    EXPECT_DOUBLE_EQ(second.ItemsNamed(QStringLiteral("TiterHead")).first()->rect.top(),
                     second.ItemsNamed(QStringLiteral("SampleIdHead")).first()->rect.top());
}

TEST_F(TiterReportTest, ChineseReportAndEmptyStatistics)
{
    // The language is set before rendering because the texts are fixed at render time. It is
    // restored before the checks, so a failing expectation still leaves English for later tests.
    SetEnglish(false);
    CalculationResult rows = MakeRowsWithTiters(4);
    rows.titerSummary = SummariseTiters({{std::nullopt, true, false}}, {});
    const RenderedPage page = Render(rows).pages.at(0);
    SetEnglish(true);
    EXPECT_EQ(Texts(page, "TiterHead"), QStringList{"滴度"});
    EXPECT_EQ(Texts(page, "TiterGmtLabel"), QStringList{"几何平均滴度"});
    // A single entry without a titer leaves GMT and CV as "-" and the positive share at 0.0%.
    EXPECT_EQ(Texts(page, "TiterGmt"), QStringList{"-"});
    EXPECT_EQ(Texts(page, "TiterCv"), QStringList{"-"});
    EXPECT_EQ(Texts(page, "TiterPositive"), QStringList{"0.0%"});
    EXPECT_TRUE(Texts(page, "TiterNote").first().startsWith(QStringLiteral("注：")));
}

TEST(TiterProfileData, OneLabelledBarPerGroupTheLastOpen)
{
    // Bounds {396, 1000} give groups up to 396, up to 1000 and above 1000. 100 and 396 land in the
    // first group (the bound is inclusive), 500 in the second and 5000 in the open last group.
    const HistogramData data = TiterProfileData(SummariseTiters(
        {{100.0, true, false}, {396.0, true, false}, {500.0, true, true}, {5000.0, true, true}}, {396, 1000}));
    EXPECT_EQ(data.labels, (QStringList{"396", "1000", ">1000"}));
    ASSERT_EQ(data.bars.size(), 3);
    EXPECT_EQ(data.bars.at(0).count, 2);
    EXPECT_EQ(data.bars.at(1).count, 1);
    EXPECT_EQ(data.bars.at(2).count, 1);
    // With no summary at all there is nothing to chart.
    EXPECT_TRUE(TiterProfileData(std::nullopt).IsEmpty());
}

} // namespace
