// English for the Chinese texts of the recovery copy of unsaved work and the program's life on the desktop.
// A text used by a lower layer too lives there (see lang/DictionaryTable.h).
#include "lang/DictionaryTable.h"

#include <iterator>

namespace {

const DictionaryRow kRows[] = {
    {u"发现上次未保存的实验数据（试剂盒：%1，保存于 %2）。\n是否恢复？",
     u"Unsaved experiment data from last time was found (kit: %1, saved at %2).\nRestore it?"},
    {u"未填写", u"not entered"},
    {u"上次未保存的实验数据无法读取（%1）。\n该文件没有删除，已保留为“%2”。",
     u"The unsaved experiment data from last time cannot be read (%1).\nThe file was not deleted; it was kept as "
     u"\"%2\"."},
    {u"上次未保存的实验数据无法读取（%1）。\n该文件没有删除，仍在“%2”。",
     u"The unsaved experiment data from last time cannot be read (%1).\nThe file was not deleted; it is still at "
     u"\"%2\"."},
    {u"文件不存在", u"the file does not exist"},
    {u"文件是空的", u"the file is empty"},
    {u"文件中没有恢复数据", u"the file holds no recovery data"},
    {u"文件不完整", u"the file is incomplete"},
    {u"文件夹“%1”无法写入。", u"The folder \"%1\" cannot be written."},
    {u"文件夹“%1”中的%2个恢复副本位置都被其他正在运行的程序占用。",
     u"All %2 places for recovery copies in the folder \"%1\" are held by other running programs."},
    {u"未保存的工作没有恢复副本：%1\n程序意外退出时，未保存的工作会丢失。",
     u"Unsaved work has no recovery copy: %1\nIf the program stops unexpectedly, unsaved work is lost."},
    {u"无法写入未保存工作的恢复副本“%1”：%2\n问题解决之前，程序意外退出时未保存的工作会丢失。",
     u"The recovery copy of unsaved work cannot be written to \"%1\": %2\nUntil this is solved, unsaved work is lost "
     u"if the program stops unexpectedly."},
};

[[maybe_unused]] const bool kRegistered = RegisterDictionaryTable({"desktop", kRows, std::size(kRows)});

} // namespace
