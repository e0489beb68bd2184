// English for the Chinese texts of the main window, its panels and tabs, the help and signature windows.
// A text used by a lower layer too lives there (see lang/DictionaryTable.h).
#include "lang/DictionaryTable.h"

#include <iterator>

namespace {

const DictionaryRow kRows[] = {
    {u"岱禾动物疫病计算软件", u"Corvane Vet ELISA Calculator"},
    {u"帮助", u"Help"},
    {u"使用帮助", u"User Guide"},
    {u"关闭", u"Close"},
    {u"准备就绪", u"Ready"},
    {u"版权所有 © 2026 岱禾生物科技有限公司 保留所有权利",
     u"Copyright © 2026 Corvane Biotech Co., Ltd. All rights reserved."},
    {u"没有可打印的报告：请先计算当前实验。", u"No report to print: calculate the current experiment first."},
    {u"读取", u"Reading"},
    {u"打开数据", u"Open Data"},
    {u"打开酶标仪读数窗口，读取酶标仪数据", u"Open Elisa Reader reading"},
    {u"打开历史实验数据", u"Open the historical experimental data"},
    {u"保存当前实验数据", u"Save the experimental data"},
    {u"请先打开实验设置窗口", u"Please open the experiment setup window first"},
    {u"输入的“%1”未被接受，命令没有执行。请改正该单元格，或按 Esc 撤销输入。",
     u"The value typed, “%1”, was not accepted, so the command did not run. Correct the cell, or press Esc to undo "
     u"the typing."},
    {u"实验记录", u"Experiment Records"},
    {u"最近的实验", u"Recent Experiments"},
    {u"（无）", u"(none)"},
    {u"已移除不存在的文件：%1", u"Removed missing files: %1"},
    {u"不保存", u"Don't Save"},
    {u"记录", u"Records"},
    {u"签名含义", u"Meaning"},
    // The signature dialog's button: the act, not the state.
    {u"签名确认", u"Sign"},
    {u"签名人", u"Signer"},
    {u"数据库密码", u"Database password"},
    {u"请再次输入数据库角色的密码以确认身份", u"Type the database role's password again to confirm who signs"},

    // Texts of windows this program does not have (about, login, software update) and earlier wordings of
    // today's texts: nothing looks them up, kept so that the dictionary answers as it always has.
    {u"框选自动按标1->标6->P1->PN顺序标号，已编号单元格再次点击取消编号",
     u"Auto-encode: select cells to assign S1-S6->P1-PN order. Click again to remove"},
    {u"你辛辛苦苦填入的数据没有保存，点\"是\"保存。", u"Unsaved data, click \"Yes\" to save."},
    {u"端口已打开！", u"Port opened!"},
    {u"关于", u"About"},
    {u"远程协助", u"Remote Support"},
    {u"切换账号", u"Switch Account"},
    {u"温馨提示", u"Tips"},
    {u"软件更新", u"Software Update"},
    {u"没有更新，请稍后尝试", u"No updates available, please try later"},
    {u"中", u"EN"},
    {u"板布局设置", u"Plate Layout"},
    {u"品牌：（已作废）", u"Brand: (deprecated)"},
    {u"计算并生成报告", u"Calculate & Generate Report"},
    {u"酶标仪连接", u"Microplate Reader Connection"},
    {u"酶标仪型号：", u"Reader Model: "},
    {u"端口号：", u"Port: "},
    {u"输入样品编号！", u"Enter sample number!"},
    {u"导入项目配置", u"Import Project Config"},
    {u"未找到该产品货号，请核对后重试，或致电技术支持热线 400-820-6688",
     u"Product code not found. Please check it and retry, or call technical support at 400-820-6688."},
    {u"设备已离线，请联网再试", u"Device offline, connect to internet and retry"},
    {u"酶标仪", u"Microplate Reader"},
    {u"实验日期：", u"Experiment Date: "},
    {u"关于软件", u"About Software"},
    {u"登陆", u"Login"},
    {u"动物疫病计算软件", u"Corvane Vet ELISA Calculator"},
    {u"扫码登录", u"Scan to Login"},
    {u"微信扫码关注微信公众号", u"Scan WeChat QR & Follow Official Account"},
    {u"关", u"Close"},
    {u"点击刷新二维码", u"Tap to refresh QR"},
    {u"二维码已失效，点击刷新", u"QR expired, tap to refresh"},
    {u"微信扫码，关注微信公众号，就可自动登录", u"Scan QR, follow WeChat official account for auto-login"},
    {u"网络不好，请稍后重试", u"Network error, please retry later"},
    {u"你的设备没有网络，是否用离线版本，部分功能将无法使用，点\"是\"使用离线版本。",
     u"No internet. Use offline mode? Some features unavailable. Click Yes for offline."},
    {u"新增", u"Add"},
    {u"编辑", u"Edit"},
    {u"刷新", u"Refresh"},
    {u"阳对重复", u"Pos. Reps"},
    {u"阴对重复", u"Neg. Reps"},
    {u"%1 个孔有值，%2 个孔饱和（OVER），%3 个孔文件中没有（保持原值）。",
     u"%1 wells with a value, %2 saturated (OVER), %3 not in the file (they keep their values)."},
};

[[maybe_unused]] const bool kRegistered = RegisterDictionaryTable({"app", kRows, std::size(kRows)});

} // namespace
