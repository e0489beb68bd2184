// English for the Chinese texts of absorbances and sample lists from readers' and spreadsheets' files, and the import
// preview. A text used by a lower layer too lives there (see lang/DictionaryTable.h).
#include "lang/DictionaryTable.h"

#include <iterator>

namespace {

// Each row pairs the exact Chinese string passed to Translate with its English text, keeping the
// same %N markers even where English reorders them. The import question puts %2 before %1, and "%4
// of a %1-well plate" leads with the layout. The found-count row drops its noun in English so the
// clause reads "expected 12 absorbances and found 11". The Chinese key of the block-list tail
// keeps its leading "; " because BlockListText appends it directly to the labels. Those Chinese
// keys must match the strings used in the sources character for character.
const DictionaryRow kRows[] = {
    {u"第 %1 行：没有样本编号。", u"Line %1: no sample ID."},
    {u"第 %1 行：重复数“%2”不是整数。", u"Line %1: the replicates \"%2\" are not a whole number."},
    {u"文件中没有样本。", u"The file holds no sample."},
    {u"文件中有 %1 个样本，一块板最多 %2 个。", u"The file holds %1 samples; a plate takes at most %2."},
    {u"无法读取该工作簿。", u"The workbook cannot be read."},
    {u"无法识别该文件的文字编码。", u"The file's text encoding is not recognised."},
    {u"从“%1”导入 %2 个样本，样本数量和样本表将被替换：\n\n%3\n\n是否导入？",
     u"Import %2 samples from \"%1\"? The sample count and the sample table will be replaced:\n\n%3\n\nImport?"},
    {u"样本清单 (*.csv *.tsv *.txt *.xlsx)", u"Sample lists (*.csv *.tsv *.txt *.xlsx)"},
    {u"无法读取样本清单“%1”。", u"The sample list \"%1\" cannot be read."},
    {u"所有文件 (*.*)", u"All Files (*.*)"},
    {u"文件“%1”太大（超过 %2 MB），无法导入。", u"The file \"%1\" is too large to import (over %2 MB)."},
    {u"文件“%1”是空的。", u"The file \"%1\" is empty."},
    {u"文件“%1”既不是文本文件，也不是 .xlsx 工作簿。",
     u"The file \"%1\" is neither a text file nor an .xlsx workbook."},
    {u"文件“%1”是 Excel 97-2003 工作簿（.xls），请另存为 .xlsx 或 CSV 后导入。",
     u"The file \"%1\" is an Excel 97-2003 workbook (.xls). Save it as .xlsx or CSV and import that."},
    {u"文件“%1”不是可读取的 .xlsx 工作簿。", u"The file \"%1\" is not a readable .xlsx workbook."},
    {u"工作簿“%1”中没有工作表“%2”。工作簿中的工作表：%3", u"The workbook \"%1\" has no sheet \"%2\". Its sheets: %3"},
    {u"“%1”不是普通文件（而是文件夹、管道或设备），无法导入。",
     u"\"%1\" is not a regular file (it is a folder, a pipe or a device) and cannot be imported."},
    {u"文件“%1”太大：工作簿中有部件解压后超过 %2 MB，不是酶标仪导出的工作簿。",
     u"The file \"%1\" is too large: a part of the workbook unpacks to more than %2 MB, more than a reader's export "
     u"holds."},
    {u"文件“%1”中的数据块超过 %2 个，无法从中选择。",
     u"The file \"%1\" holds more than %2 blocks, too many to choose from."},
    {u"文件“%1”%2起是%3。只能导入 96 孔板（8 × 12）。",
     u"From %2 the file \"%1\" holds %3. Only 96-well plates (8 × 12) can be imported."},
    {u"文件“%1”中没有可读取的 96 孔板：%2。", u"The file \"%1\" holds no readable 96-well plate: %2."},
    {u"请在酶标仪软件中把板导出为矩阵（A–H 行，1–12 列）或孔位列表（A1;0.123）。",
     u"Export the plate from the reader's software as a matrix (rows A–H, columns 1–12) or as a well list "
     u"(A1;0.123)."},
    {u"%1起的%2没有读入：只能导入 96 孔板（8 × 12）。",
     u"Not read, from %1: %2 (only 96-well plates, 8 × 12, can be imported)."},
    {u"%1起的表格没有读入：%2。", u"The table from %1 was not read: %2."},
    {u"另有 %1 个表格没有读入。", u"%1 more tables were not read."},
    {u"%1起是%2", u"from %1 it holds %2"},
    {u"%1处应为%2，实为%3", u"at %1 the program expected %2 and found %3"},
    {u"文件第 %1 行第 %2 格", u"line %1, cell %2"},
    {u"文件第 %1 行", u"line %1"},
    {u"工作表单元格 %1", u"cell %1"},
    {u"工作表第 %1 行", u"row %1"},
    {u"板矩阵", u"a matrix"},
    {u"孔位列表", u"a well list"},
    {u"每孔一列的表格", u"a table with a column per well"},
    {u"动力学表格", u"a kinetic table"},
    {u"只有 %1 个孔的孔位列表", u"a well list of only %1 wells"},
    {u"%1 孔板（%2 × %3）的%4", u"%4 of a %1-well plate (%2 × %3)"},
    {u"%1 × %2 的数值块", u"a block of %1 × %2 values"},
    {u"板的第 %1 行", u"row %1 of the plate"},
    {u"%1 个吸光度", u"%1 absorbances"},
    {u"与 A 行相同的行数（%1 行）", u"as many lines as row A (%1)"},
    {u"孔位名称下方的一行吸光度", u"a line of absorbances under the well names"},
    {u"一个吸光度值", u"an absorbance"},
    {u"%1 个读数", u"%1"},
    {u"%1 行数据", u"%1 lines"},
    {u"文字“%1”", u"\"%1\""},
    {u"文件的结尾", u"the end of the file"},
    {u"一个空行", u"an empty line"},
    {u"以下孔没有读数（酶标仪报告错误或漏读），已标记为 %2：%1。板布局用到这些孔时计算将停止。",
     u"These wells have no reading (the reader reported an error or skipped them) and are marked %2: %1. The "
     u"calculation stops when the plate layout uses them."},
    {u"文件中没有以下孔的吸光度，但板布局用到了它们：%1。\n是否写入文件中的其他孔，并让这些孔保持原值？",
     u"The file has no absorbance for these wells, which the plate layout uses: %1.\nWrite the file's other wells "
     u"and let these keep their present values?"},
    {u"文件中没有以下孔的吸光度，但板布局用到了它们：%1。计算已停止。",
     u"The file has no absorbance for these wells, which the plate layout uses: %1. The calculation stopped."},
    {u"以下孔没有读数（酶标仪报告错误或漏读），但板布局用到了它们：%1。计算已停止。",
     u"These wells have no reading (the reader reported an error or skipped them), and the plate layout uses them: "
     u"%1. The calculation stopped."},
    {u"第 %1 次读数", u"read %1"},
    {u"第 %1 次读数（%2）", u"read %1 (%2)"},
    {u"每行的第 %1 行", u"line %1 of each row"},
    {u"; …（共 %1 个数据块）", u"; … (%1 blocks)"},
    {u"%1 个孔有值，%2 个孔饱和（OVER），%3 个孔没有读数（%4），%5 个孔文件中没有（保持原值）。",
     u"%1 wells with a value, %2 saturated (OVER), %3 without a reading (%4), %5 not in the file (they keep their "
     u"values)."},
    {u"文件“%1”中没有 8 × 12 的吸光度板。文件中有 %2 行文字，最多 %3 行连续的数值（每行最多 %4 个），%5 行以孔位（如 "
     u"A1）开头。",
     u"The file \"%1\" holds no 8 × 12 plate of absorbances. It holds %2 lines of text, at most %3 consecutive rows "
     u"of numbers (up to %4 per row) and %5 lines that begin with a well name such as A1."},
    {u"以下孔饱和（超出酶标仪量程），已标记为 OVER：%1",
     u"These wells are saturated (beyond the reader's range) and are marked OVER: %1"},
    {u"文件中没有以下孔的吸光度，这些孔保持原值：%1",
     u"The file has no absorbance for these wells; they keep their values: %1"},
    {u"导入吸光度", u"Import Absorbances"},
    {u"酶标仪导出文件 (*.csv *.txt *.tsv *.xlsx)", u"Reader Export Files (*.csv *.txt *.tsv *.xlsx)"},
    {u"工作表：", u"Sheet: "},
    {u"数据块：", u"Block: "},
    {u"减去：", u"Subtract: "},
    {u"（不减）", u"(nothing)"},
    {u"写入吸光度表格", u"Write to Absorbance Grid"},
    {u"取消", u"Cancel"},
    {u"时间", u"Time"},
};

// Registers the table under "plateimport" during static initialisation, with std::size giving the
// row count. The bool exists only so the call runs, and [[maybe_unused]] keeps the unused-variable
// warning quiet.
[[maybe_unused]] const bool kRegistered = RegisterDictionaryTable({"plateimport", kRows, std::size(kRows)});

} // namespace
