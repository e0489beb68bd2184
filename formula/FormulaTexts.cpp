// English for the Chinese texts of the formula language's error messages.
// A text used by a lower layer too lives there (see lang/DictionaryTable.h).
#include "lang/DictionaryTable.h"

#include <iterator>

namespace {

const DictionaryRow kRows[] = {
    {u"括号没有匹配！", u"The brackets do not match!"},
    {u"函数调用， 期望出现左括号。", u"A function call needs an opening bracket."},
    {u"表达式出错！", u"The expression has an error!"},
    {u"无法识别的字符！", u"A character the formula language does not know!"},
    {u"缺少运算数！", u"An operand is missing!"},
    {u"表达式为空！", u"The expression is empty!"},
    {u"表达式层次太深！", u"The expression is nested too deeply!"},
    {u"空值不能参与运算！", u"An empty value cannot be calculated with!"},
    {u"算术运算只能用于数值！", u"Arithmetic needs numbers!"},
    {u"大小比较只能用于数值！", u"Only numbers can be compared by size!"},
    {u"比较的两边必须同为数值或同为逻辑值！", u"Both sides of a comparison must be numbers or both truth values!"},
    {u"and、or、not只能用于逻辑值！", u"and, or and not need truth values!"},
    {u"除数为零！", u"Division by zero!"},
    {u"计算结果超出数值范围！", u"The result is out of the range of numbers!"},
};

[[maybe_unused]] const bool kRegistered = RegisterDictionaryTable({"formula", kRows, std::size(kRows)});

} // namespace
