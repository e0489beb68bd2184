// The to-Unicode maps of a written PDF: look-alike characters become the printed ones, in place.
#include "report/PdfTextLayer.h"

#include <QVector>

#include <gtest/gtest.h>

namespace {

QByteArray MapBody(const char* ranges)
{
    return QByteArray("/CIDInit /ProcSet findresource begin\nbegincmap\n/CMapName /Adobe-Identity-UCS def\n") + ranges +
           "endcmap\n";
}

QByteArray Map(const char* ranges)
{
    return "stream\n" + MapBody(ranges) + "endstream\n";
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

// A small file laid out as Qt writes it: objects, a to-Unicode stream with a direct length, the table, startxref.
QByteArray SmallPdf(const QByteArray& map)
{
    QByteArray pdf = "%PDF-1.6\n";
    QVector<qsizetype> offsets;
    const auto object = [&](const QByteArray& body) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog >>");
    object("<< /Length " + QByteArray::number(map.size()) + " >>\nstream\n" + map + "\nendstream");
    object("<< /Type /Font /ToUnicode 2 0 R >>");
    const qsizetype table = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<<\n/Size 4\n>>\nstartxref\n" + QByteArray::number(table) + " \n%%EOF\n";
    return pdf;
}

TEST(RepairToUnicodeMapsTest, RunWithALookAlikeGrowsAndTheTableFollows)
{
    // Glyphs 0x10..0x19 are the radicals ⼀ .. ⼉ in a row: 一 丨 丶 丿 乙 亅 二 亠 人 儿.
    const QByteArray before = MapBody("2 beginbfrange\n<0010> <0019> <2F00>\n<0020> <0029> <0030>\nendbfrange\n");
    QByteArray pdf = SmallPdf(before);
    EXPECT_EQ(RepairToUnicodeMaps(pdf), 1);

    const QByteArray list = "<0010> <0019> [<4E00> <4E28> <4E36> <4E3F> <4E59> <4E85> <4E8C> <4EA0> <4EBA> <513F> ]";
    EXPECT_TRUE(pdf.contains(list)) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains("<0020> <0029> <0030>")); // digits: a run without look-alikes stays a run

    // Every offset points at its object, the length is the stream's, startxref points at the table.
    const qsizetype startxref = pdf.lastIndexOf("startxref\n") + 10;
    const qsizetype table = pdf.mid(startxref, pdf.indexOf(' ', startxref) - startxref).toLongLong();
    ASSERT_TRUE(pdf.mid(table).startsWith("xref\n0 4\n"));
    for (int object = 1; object <= 3; ++object) {
        const qsizetype offset = pdf.mid(table + 9 + object * 20, 10).toLongLong();
        EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(object) + " 0 obj")) << object;
    }
    const qsizetype streamStart = pdf.indexOf("stream\n") + 7;
    const qsizetype streamEnd = pdf.indexOf("\nendstream");
    const qsizetype lengthAt = pdf.indexOf("/Length ") + 8;
    EXPECT_EQ(pdf.mid(lengthAt, pdf.indexOf(' ', lengthAt) - lengthAt).toLongLong(), streamEnd - streamStart);
}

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
