// English for the Chinese texts of the work on the open experiment: opening, saving, templates and sign-off.
// A text used by a lower layer too lives there (see lang/DictionaryTable.h).
#include "lang/DictionaryTable.h"

#include <iterator>

namespace {

// Each row pairs a Chinese text with its English. The English keeps the same %1 placeholder as the
// Chinese, because the caller fills it with arg() after translating and so needs it in either
// language.
const DictionaryRow kRows[] = {
    {u"实验", u"Experiment"},
    {u"EZZ 实验数据文件 (*.ezz)", u"EZZ files (*.ezz)"},
    {u"保存成功", u"Saved successfully"},
    {u"项目配置文件 (*.etm)", u"Project Config Files (*.etm)"},
    {u"保存项目配置模板", u"Save Project Config Template"},
    {u"文件“%1”已不存在，已从最近的实验中移除。",
     u"The file \"%1\" no longer exists and was removed from the recent experiments."},
    {u"只能同时打开一个实验，以下文件未打开：\n%1",
     u"Only one experiment can be open at a time; these files were not opened:\n%1"},
    {u"该文件含有%1个实验。是否载入实验记录，从中选择要打开的实验？\n点\"否\"打开第一个实验。",
     u"The file holds %1 experiments. Load them into the experiment records to choose the one to open?\nClick \"No\" "
     u"to open the first experiment."},
    {u"该实验已签名，只读，未作改动。要修改请点“修改”并说明原因。",
     u"This experiment is signed and read-only: nothing was changed. To change it, press \"Amend\" and give a reason."},
    {u"修改中（原因：%1）。下次计算或保存时记为修改，签名随之失效。",
     u"Being amended (reason: %1). The next calculation or save is recorded as the amendment, and the signature "
     u"lapses."},
    {u"请先记录实验（计算或保存）再签名", u"Record the experiment first (calculate or save it), then sign"},
    {u"屏幕上的实验与记录的第%1版不同，无法签名。请从实验记录中重新打开该实验。",
     u"The experiment on screen differs from its recorded revision %1 and cannot be signed. Open it again from the "
     u"experiment records."},
    {u"未签发 — 与第%1版不同", u"Not released — differs from revision %1"},
};

// The table is registered under "session" while namespace-scope constants are initialised, before
// main runs. The flag only gives that call a place to run, hence maybe_unused, and std::size keeps
// the row count in step with the array.
[[maybe_unused]] const bool kRegistered = RegisterDictionaryTable({"session", kRows, std::size(kRows)});

} // namespace
