// English for the Chinese texts of the control trend (its view and chart), the titer settings and statistics.
// A text used by a lower layer too lives there (see lang/DictionaryTable.h).
#include "lang/DictionaryTable.h"

#include <iterator>

namespace {

const DictionaryRow kRows[] = {
    {u"试剂盒批号", u"Kit Lot"},
    {u"检测日期", u"Test Date"},
    {u"无法导出文件“%1”。\n%2", u"Cannot export the file \"%1\".\n%2"},
    {u"实验单号", u"Order ID"},
    {u"质控趋势", u"Control Trend"},
    {u"该试剂盒所有批号", u"All lots of the kit"},
    {u"阳性对照 P", u"Positive control P"},
    {u"阴性对照 N", u"Negative control N"},
    {u"差值 P-N", u"Difference P-N"},
    {u"均值", u"Mean"},
    {u"违反规则", u"Rule violations"},
    {u"无效实验", u"Invalid plates"},
    {u"数据不足，无法计算控制限", u"Too few valid runs for control limits"},
    {u"目标值", u"target values"},
    {u"前%1次有效实验", u"first %1 valid runs"},
    {u"，暂定", u", provisional"},
    {u"目标均值：", u"Target mean: "},
    {u"目标SD：", u"Target SD: "},
    {u"应用目标值", u"Apply Targets"},
    {u"目标值留空则用前20次有效实验计算控制限",
     u"Leave the targets empty to take the limits from the first 20 valid runs"},
    {u"目标均值和SD须为数字，且SD大于0", u"Target mean and SD must be numbers, and the SD above 0"},
    {u"导出PDF", u"Export PDF"},
    {u"导出PNG", u"Export PNG"},
    {u"PDF文件 (*.pdf)", u"PDF Files (*.pdf)"},
    {u"PNG图片 (*.png)", u"PNG Images (*.png)"},
    {u"对照", u"Control"},
    {u"规则", u"Rule"},
    {u"值", u"Value"},
};

[[maybe_unused]] const bool kRegistered = RegisterDictionaryTable({"qc", kRows, std::size(kRows)});

} // namespace
