// English for the Chinese texts of the A4 report, its CSV and the report preview.
// A text used by a lower layer too lives there (see lang/DictionaryTable.h).
#include "lang/DictionaryTable.h"

#include <iterator>

namespace {

// Each row pairs a Chinese text, which is the lookup key, with its English. A key must match the
// Chinese passed to Translate character for character, including full-width punctuation such as
// "：" and "，". Where a text carries %1, %2 or %3, the English must keep the same markers, because
// the caller fills them with arg after translating. For example, "指纹 %1" becomes "Fingerprint %1",
// and that then becomes "Fingerprint " followed by the fingerprint.
const DictionaryRow kRows[] = {
    {u"此报告计算之后实验已有改动，报告不再是当前实验的结果。重新计算之前不能打印或导出。",
     u"The experiment has changed since this report was calculated, so it no longer shows the current experiment. "
     u"Calculate again before printing or exporting."},
    {u"此报告属于之前打开的实验，不是当前实验的报告。计算当前实验之前不能打印或导出。",
     u"This report belongs to the experiment open before, not to the current one. It cannot be printed or exported "
     u"until the current experiment is calculated."},
    {u"保存数据", u"Save Data"},
    {u"实验报告", u"Experiment Report"},
    {u"检测数据分析报告", u"Test Data Analysis Report"},
    {u"计算值", u"Calculated Value"},
    {u"一、基本参数", u"1. Basic Parameters"},
    {u"二、计算参数", u"2. Calculation Parameters"},
    {u"三、结果数据", u"3. Result Data"},
    {u"试剂盒货号", u"Kit No."},
    {u"检测方法", u"Test"},
    {u"实验成立条件", u"Validity"},
    {u"阈值公式", u"Cutoff"},
    {u"阴性条件", u"Negative"},
    {u"阳性条件", u"Positive"},
    {u"离散度", u"CV"},
    {u"编号", u"No."},
    {u"孔位置", u"Well Position"},
    {u"平均OD", u"Avg OD"},
    {u"判断结果", u"Result"},
    {u"检测时间：", u"Test Time: "},
    {u"试剂盒名称", u"Kit Name"},
    {u"试剂盒品牌", u"Kit Brand"},
    {u"判断方法", u"Method"},
    {u"产品货号", u"Product No."},
    {u"正在导出“%1”…", u"Exporting \"%1\"…"},
    {u"没有安装打印机，无法打印报告。", u"No printer is installed, so the report cannot be printed."},
    {u"正在打印…", u"Printing…"},
    {u"无法打印报告。", u"The report could not be printed."},
    {u"此报告是上一次计算的结果：最近一次计算已中止，没有新的报告。重新计算成功之前不能打印或导出。",
     u"This report shows the previous calculation: the last calculation stopped without a report. Printing and "
     u"exporting are off until a calculation reaches its report again."},
    {u"报告已导出到“%1”", u"Report exported to \"%1\""},
    {u"质控警告：", u"QC warning: "},
    {u"滴度", u"Titer"},
    {u"滴度统计", u"Titer Statistics"},
    {u"平均滴度", u"Mean Titer"},
    {u"几何平均滴度", u"GMT"},
    {u"滴度CV", u"Titer CV"},
    {u"阳性率", u"Positive Rate"},
    {u"最小滴度", u"Min. Titer"},
    {u"最大滴度", u"Max. Titer"},
    {u"滴度分组", u"Titer Groups"},
    {u"注：计算值≤0或出错的样本无滴度，显示为“-”，不计入滴度统计。",
     u"Note: samples whose value is 0 or below, or an error, have no titer; they show \"-\" and are left out of the "
     u"titer statistics."},
    {u"浓度", u"Concentration"},
    {u"单位", u"Unit"},
    {u"范围标记", u"Range flag"},
    {u"水平", u"Level"},
    {u"标称浓度", u"Nominal"},
    {u"回算浓度", u"Back-calc."},
    {u"回收率", u"Recovery"},
    {u"定量范围", u"Range"},
    {u"模型 %1，%2，R² = %3", u"Model %1, %2, R² = %3"},
    {u"模型 %1，R² = %2", u"Model %1, R² = %2"},
    {u"权重 %1", u"weights %1"},
    {u"不加权", u"unweighted"},
    {u"各水平平均OD间的折线", u"Straight lines between the level means"},
    {u"* 未参与拟合（对数轴上无法表示）", u"* Left out of the fit (no place on a log axis)"},
    {u"未签发", u"Not released"},
    {u"指纹 %1", u"Fingerprint %1"},
};

// Registers the table under "report" while this file's statics are initialised. The bool exists
// only to run that call, so nothing reads it. The table is passed by pointer and count, which
// stays valid because kRows has static storage.
[[maybe_unused]] const bool kRegistered = RegisterDictionaryTable({"report", kRows, std::size(kRows)});

} // namespace
