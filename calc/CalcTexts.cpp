// English for the Chinese texts of the calculation's stops and messages, the standard curves' and the titers' problems.
// A text used by a lower layer too lives there (see lang/DictionaryTable.h).
#include "lang/DictionaryTable.h"

#include <iterator>

namespace {

// Each row pairs a Chinese text with its English, and both sides keep the same placeholders. The
// %1 to %n markers are positional, which lets a translation reorder them, as the "near character"
// row puts %2 before %1; rows with %s carry a printf-style marker and keep it as %s. English texts
// that begin with a space, or in lowercase like the asymmetry, midpoint and slope rows, read as
// pieces that follow another text, the lowercase ones fitting the %2 of the degenerate-fit row.
const DictionaryRow kRows[] = {
    {u"阳性对照布板错误！", u"Positive control plate layout error!"},
    {u"阴性对照布板错误！", u"Negative control plate layout error!"},
    {u"空白孔布板错误！", u"Blank well plate layout error!"},
    {u"样本%s布板错误！", u"Sample %s plate layout error!"},
    {u"布板中有不在样本表中的样本：%1。请清除这些孔，或增加样本数。",
     u"The plate layout has wells of samples the sample table does not have: %1. Clear those wells or raise the "
     u"sample count."},
    {u"条件不成立", u"Conditions not met"},
    {u"错误", u"Error"},
    {u"可疑", u"Suspicious"},
    {u"未匹配到正确的 \"if ... then ... = ...\" 格式", u"Invalid \"if ... then ... = ...\" format"},
    {u"“%1”不是有效的逻辑值", u"'%1' is not a valid Boolean value"},
    {u"“%1”不是有效的数值", u"'%1' is not a valid number"},
    {u"实验成立条件%s为空！", u"Experiment validity condition %s is empty!"},
    {u"以下孔的吸光度饱和（OVER），无法计算：%1。请复测这些孔或填入吸光度。",
     u"These wells are saturated (OVER) and cannot be calculated: %1. Measure them again or enter their absorbances."},
    {u"以下孔没有吸光度（空或不是数字），无法计算：%1。请填入这些孔的吸光度。",
     u"These wells have no absorbance (empty or not a number) and cannot be calculated: %1. Enter their absorbances."},
    {u"实验成立条件%1：%2 不成立", u"Reference %1: %2 is false"},
    {u"实验成立条件%1：%2（%3）不成立", u"Reference %1: %2 with %3 is false"},
    {u"阈值公式为空", u"Threshold formula is empty"},
    {u"阴性条件为空", u"Negative criterion is empty"},
    {u"阳性条件为空", u"Positive criterion is empty"},
    {u"空白孔的平均OD过大，无法计算！", u"The average OD of the blank wells is too large to calculate!"},
    {u"阳性对照的平均OD过大，无法计算！", u"The average OD of the positive control is too large to calculate!"},
    {u"阴性对照的平均OD过大，无法计算！", u"The average OD of the negative control is too large to calculate!"},
    {u"样本%s的平均OD过大，无法计算！", u"The average OD of sample %s is too large to calculate!"},
    {u"（在“%1”的第%2个字符附近）", u" (near character %2 of \"%1\")"},
    {u"滴度公式需同时填写斜率和截距，本次不计算滴度。", u"Enter both titer slope and intercept; no titers this time."},
    {u"滴度斜率或截距不是数字，本次不计算滴度。", u"Titer slope or intercept is not a number; no titers this time."},
    {u"滴度分组须为逗号分隔的递增正数，本次不计算滴度。",
     u"Titer groups must be rising positive numbers separated by commas; no titers this time."},
    {u"未知的曲线模型：“%1”", u"Unknown curve model: \"%1\""},
    {u"未知的曲线加权方式：“%1”", u"Unknown curve weighting: \"%1\""},
    {u"R²下限须为0到1之间的数字：“%1”", u"The minimum R² must be a number from 0 to 1: \"%1\""},
    {u"%1曲线至少需要%2个标准品浓度水平，每个水平至少1个孔。",
     u"A %1 curve needs at least %2 standard levels with at least 1 well each."},
    {u"标准品浓度须为%1个以“;”分隔的数字，现为“%2”。",
     u"The standard concentrations must be %1 numbers separated by \";\", not \"%2\"."},
    {u"标准品浓度“%1”不是数字。", u"The standard concentration \"%1\" is not a number."},
    {u"标准品浓度须从STD1起逐级递增且不小于0：%1",
     u"The standard concentrations must rise from STD1 on and not be below 0: %1"},
    {u"标准品%1布板错误：应有%2个孔，板上有%3个。",
     u"Standard %1 plate layout error: %2 wells wanted, %3 on the plate."},
    {u"标准品孔%1的吸光度不是数字：“%2”", u"The absorbance of standard well %1 is not a number: \"%2\""},
    {u"%1曲线至少需要%2个可用的标准品浓度水平（对数模型不用浓度为0的水平）。",
     u"A %1 curve needs at least %2 usable standard levels (log models cannot use a level of concentration 0)."},
    {u"加权拟合要求标准品的OD大于0，孔%1扣除空白后不大于0。",
     u"A weighted fit needs standard ODs above 0; well %1 is 0 or below after the blank."},
    {u"标准曲线拟合不收敛，请检查标准品的OD或换用其他模型。",
     u"The standard curve fit does not converge; check the standards' ODs or choose another model."},
    {u"标准曲线是平的：标准品的OD不随浓度变化。",
     u"The standard curve is flat: the standards' ODs do not change with the concentration."},
    {u"不对称参数g = %1，超出%2到%3。", u"the asymmetry g = %1 lies outside %2 to %3."},
    {u"中点c = %1，远在标准品浓度之外（应在%2到%3之间）。",
     u"the midpoint c = %1 lies far beyond the standards (it must be from %2 to %3)."},
    {u"斜率b = %1：曲线在两个相邻标准品水平之间就从1%升（降）到99%，标准品无法支持如此陡的曲线。",
     u"the slope b = %1 takes the curve from 1% to 99% of its span between two neighbouring standard levels; no "
     u"standard can show so steep a curve."},
    {u"请改用4PL模型，或检查标准品的OD。", u" Use the 4PL model instead, or check the standards' ODs."},
    {u"请检查标准品的OD。", u" Check the standards' ODs."},
    {u"%1拟合结果退化，不予采用：%2", u"The %1 fit is degenerate and is not used: %2"},
    {u"浓度在定量范围外（%1），不按判定条件判定。",
     u"Concentration outside the quantifiable range (%1): not judged by the criteria."},
    {u"浓度在定量范围外，按界限%1判定。", u"Concentration outside the quantifiable range, judged by its bound %1."},
    {u"点对点曲线要求各水平的平均OD逐级上升或逐级下降。",
     u"A point-to-point curve needs level means that rise, or fall, from level to level."},
    {u"标准曲线不成立：R² = %1，低于下限%2。", u"Standard curve not accepted: R² = %1 is below the minimum %2."},
    {u"样本%1的稀释倍数须为大于0的数字：“%2”", u"The dilution of sample %1 must be a number above 0: \"%2\""},
    {u"标准曲线无法计算（R²不是有限的数字）：标准品孔%1的吸光度“%2”超出了可计算的范围。",
     u"The standard curve cannot be calculated (R² is no finite number): the absorbance of standard well %1, \"%2\", "
     u"is beyond what can be calculated."},
    {u"样本%1的稀释倍数“%2”过大：最高标准品浓度%3乘以它超出了可计算的范围。",
     u"The dilution of sample %1, \"%2\", is too large: the highest standard concentration %3 times it is beyond what "
     u"can be calculated."},
};

// The table is registered under "calc" as a side effect of initializing this namespace-scope
// constant, so no function has to call anything for the rows to be added. std::size keeps the
// count in step with the array when rows are added or removed. The bool itself is never read,
// hence the attribute.
[[maybe_unused]] const bool kRegistered = RegisterDictionaryTable({"calc", kRows, std::size(kRows)});

} // namespace
