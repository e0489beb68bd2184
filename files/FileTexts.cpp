// English for the Chinese texts of reading and writing experiment files and templates.
// A text used by a lower layer too lives there (see lang/DictionaryTable.h).
#include "lang/DictionaryTable.h"

#include <iterator>

namespace {

const DictionaryRow kRows[] = {
    {u"加载成功", u"Loaded successfully"},
    {u"没有记录", u"No record found"},
    {u"导入成功", u"Imported successfully"},
    {u"模板保存成功", u"Template saved successfully"},
    {u"无法保存文件“%1”。\n%2", u"Cannot save the file \"%1\".\n%2"},
    {u"无法读取文件“%1”。\n%2", u"Cannot read the file \"%1\".\n%2"},
    {u"无法创建文件夹“%1”。", u"Cannot create the folder \"%1\"."},
    {u"文件不是文本文件。", u"The file is not a text file."},
    {u"文件太大（超过 %1 MB），不是本程序保存的文件。",
     u"The file is too large (over %1 MB) to be one this program saved."},
    {u"以下内容超过%1个字符，只读入了前%1个字符：%2",
     u"These values were longer than %1 characters; only their first %1 characters were read: %2"},
};

[[maybe_unused]] const bool kRegistered = RegisterDictionaryTable({"files", kRows, std::size(kRows)});

} // namespace
