// The to-Unicode maps of a written PDF: look-alike characters become the printed ones, in place.
#include "report/PdfTextLayer.h"

#include <gtest/gtest.h>

namespace {

QByteArray Map(const char* ranges)
{
    return QByteArray("stream\n/CIDInit /ProcSet findresource begin\nbegincmap\n/CMapName /Adobe-Identity-UCS def\n") +
           ranges + "endcmap\nendstream\n";
}

struct MapCase
{
    const char* name;
    const char* before;
    const char* after;
    int changed;
};

class RepairToUnicodeMapsTest : public ::testing::TestWithParam<MapCase>
{
};

TEST_P(RepairToUnicodeMapsTest, RewritesLookAlikesAndKeepsTheLength)
{
    QByteArray pdf = Map(GetParam().before);
    const QByteArray expected = Map(GetParam().after);
    EXPECT_EQ(RepairToUnicodeMaps(pdf), GetParam().changed);
    EXPECT_EQ(pdf, expected);
}

INSTANTIATE_TEST_SUITE_P(Maps, RepairToUnicodeMapsTest,
                         ::testing::Values(
                             // ⽺ (2F7A) is 羊 (7F8A), ⽅ (2F45) is 方 (65B9); the tab (0009) is the space; 0041 stays.
                             MapCase{"array",
                                     "1 beginbfrange\n<0001> <0004> [<2F7A> <0041> <2F45> <0009> ]\nendbfrange\n",
                                     "1 beginbfrange\n<0001> <0004> [<7F8A> <0041> <65B9> <0020> ]\nendbfrange\n", 3},
                             MapCase{"single glyph", "1 beginbfrange\n<0007> <0007> <2F00>\nendbfrange\n",
                                     "1 beginbfrange\n<0007> <0007> <4E00>\nendbfrange\n", 1},
                             // A run of consecutive code points over several glyphs is left whole.
                             MapCase{"run", "1 beginbfrange\n<0010> <0019> <2F00>\nendbfrange\n",
                                     "1 beginbfrange\n<0010> <0019> <2F00>\nendbfrange\n", 0},
                             MapCase{"chars", "2 beginbfchar\n<0003> <2003>\n<0004> <2329>\nendbfchar\n",
                                     "2 beginbfchar\n<0003> <3000>\n<0004> <3008>\nendbfchar\n", 2},
                             MapCase{"lower-case hex", "1 beginbfrange\n<000a> <000a> <2f7a>\nendbfrange\n",
                                     "1 beginbfrange\n<000a> <000a> <7F8A>\nendbfrange\n", 1},
                             // ⻢ (2EE2) is 马 (9A6C).
                             MapCase{"simplified radical", "1 beginbfrange\n<0002> <0002> <2EE2>\nendbfrange\n",
                                     "1 beginbfrange\n<0002> <0002> <9A6C>\nendbfrange\n", 1},
                             // A radical without an ideograph of its own (⺀, 2E80) stays as it is.
                             MapCase{"radical without ideograph", "1 beginbfrange\n<0001> <0001> <2E80>\nendbfrange\n",
                                     "1 beginbfrange\n<0001> <0001> <2E80>\nendbfrange\n", 0}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(RepairToUnicodeMapsTest, TouchesNothingOutsideTheMaps)
{
    // Page content and font data may hold the same bytes.
    QByteArray pdf = "stream\n1 beginbfrange\n<0001> <0001> <2F7A>\nendbfrange\nendstream\n" +
                     Map("1 beginbfrange\n<0001> <0001> <2F7A>\nendbfrange\n") +
                     "stream\n1 beginbfrange\n<0001> <0001> <2F7A>\nendbfrange\nendstream\n";
    const QByteArray before = pdf;
    EXPECT_EQ(RepairToUnicodeMaps(pdf), 1);
    EXPECT_EQ(pdf.size(), before.size());
    EXPECT_EQ(pdf.count("<2F7A>"), 2);
    EXPECT_EQ(pdf.count("<7F8A>"), 1);
    EXPECT_EQ(pdf.indexOf("<7F8A>"), before.indexOf("<2F7A>", before.indexOf("Adobe-Identity-UCS")));
}

} // namespace
