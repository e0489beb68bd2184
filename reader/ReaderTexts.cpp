// English for the Chinese texts of the microplate reader window and session, and the makers' names in the reader
// models. A text used by a lower layer too lives there (see lang/DictionaryTable.h).
#include "lang/DictionaryTable.h"

#include <iterator>

namespace {

const DictionaryRow kRows[] = {
    {u"连接", u"Connect"},
    {u"断开", u"Disconnect"},
    {u"读数", u"Read"},
    {u"普朗", u"Perlong"},
    {u"科华", u"Kehua"},
    {u"进仓", u"Load"},
    {u"出仓", u"Eject"},
    {u"请选择酶标仪型号！", u"Please select reader model!"},
    {u"请选择端口号！", u"Please select port!"},
    {u"型号：", u"Model: "},
    {u"端口：", u"Port: "},
    {u"无法打开端口“%1”。\n%2", u"Cannot open the port \"%1\".\n%2"},
    {u"端口“%1”的连接已中断。\n%2", u"The connection on the port \"%1\" was lost.\n%2"},
    {u"酶标仪%1秒内没有应答，读数已停止，吸光度没有改变。\n请检查端口“%2”的连接和酶标仪型号。",
     u"The reader did not answer for %1 seconds: the reading was stopped and no absorbance was changed.\nCheck the "
     u"connection on the port \"%2\" and the reader model."},
};

[[maybe_unused]] const bool kRegistered = RegisterDictionaryTable({"reader", kRows, std::size(kRows)});

} // namespace
