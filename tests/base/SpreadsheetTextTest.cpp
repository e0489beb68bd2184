// Texts that a spreadsheet would run are written so that they show as typed.
#include "base/SpreadsheetText.h"

#include <gtest/gtest.h>

namespace {

// One case: the cell's text, the column kind it is written under, and the text expected back;
// `what` also names the test instance.
struct CellCase
{
    const char* what;
    const char16_t* text;
    // The kind decides whether a leading sign may stand: in these cases a Number column keeps
    // "-0.0120" and a Judgment column keeps a lone "-", but a Text column quotes that same "-".
    CellKind kind;
    const char16_t* written;
};

class SpreadsheetCells : public ::testing::TestWithParam<CellCase>
{
};

TEST_P(SpreadsheetCells, FormulasNeverRun)
{
    const CellCase c = GetParam();
    // Both the input and the expected text come from UTF-16 literals, so non-ASCII blanks,
    // direction marks and fullwidth signs reach SpreadsheetCellText unchanged.
    EXPECT_EQ(SpreadsheetCellText(QString::fromUtf16(c.text), c.kind), QString::fromUtf16(c.written));
}

// An apostrophe is put in front of text that starts with =, +, -, @, a tab or a carriage return,
// with any of their fullwidth forms, or with such a sign behind spaces, other blanks or a
// zero-width space, and of text that starts with a right-to-left override even when no sign
// follows it; plain text, blanks only and empty text come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cells, SpreadsheetCells,
    ::testing::Values(
        CellCase{"equals", u"=1+1", CellKind::Text, u"'=1+1"}, CellCase{"plus", u"+1", CellKind::Text, u"'+1"},
        CellCase{"minus", u"-cmd", CellKind::Text, u"'-cmd"}, CellCase{"at", u"@SUM(A1)", CellKind::Text, u"'@SUM(A1)"},
        CellCase{"tab", u"\tx", CellKind::Text, u"'\tx"}, CellCase{"carriage return", u"\rx", CellKind::Text, u"'\rx"},
        CellCase{"after spaces", u"  =1+1", CellKind::Text, u"'  =1+1"},
        CellCase{"after other blanks", u"\u00A0\u3000\n@x", CellKind::Text, u"'\u00A0\u3000\n@x"},
        CellCase{"right-to-left override", u"\u202E1+1=", CellKind::Text, u"'\u202E1+1="},
        CellCase{"zero width before a sign", u"\u200B=1", CellKind::Text, u"'\u200B=1"},
        CellCase{"fullwidth equals", u"\uFF1D1+1", CellKind::Text, u"'\uFF1D1+1"},
        CellCase{"fullwidth plus", u"\uFF0B1", CellKind::Text, u"'\uFF0B1"},
        CellCase{"fullwidth minus", u"\uFF0D1", CellKind::Text, u"'\uFF0D1"},
        CellCase{"fullwidth at", u"\uFF20x", CellKind::Text, u"'\uFF20x"},
        CellCase{"plain text", u"PIG-001 a=b", CellKind::Text, u"PIG-001 a=b"},
        CellCase{"blanks only", u"   ", CellKind::Text, u"   "}, CellCase{"empty", u"", CellKind::Text, u""},
        CellCase{"negative number", u"-0.0120", CellKind::Number, u"-0.0120"},
        CellCase{"formula in a number column", u"=1+1", CellKind::Number, u"'=1+1"},
        CellCase{"judgment sign", u"-", CellKind::Judgment, u"-"},
        CellCase{"sign as text", u"-", CellKind::Text, u"'-"},
        CellCase{"formula as judgment", u"+1", CellKind::Judgment, u"'+1"}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so spaces and hyphens become
        // underscores, e.g. "right-to-left override" gives "right_to_left_override".
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
