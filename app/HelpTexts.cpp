// The two user guides. Both follow the same outline: welcome, seven sections, support line.
#include "app/HelpWindow.h"

#include <QStringList>

namespace {

// Converts each UTF-16 literal and joins them with CRLF. An empty literal gives a blank line
// between sections, and no line break follows the last line.
QString Join(std::initializer_list<const char16_t*> lines)
{
    QStringList list;
    for (const char16_t* line : lines)
        list.append(QString::fromUtf16(line));
    return list.join(QStringLiteral("\r\n"));
}

} // namespace

// The English guide; each element of the list is one displayed line, in order.
QString EnglishUserGuide()
{
    return Join({
        u"Welcome to Corvane Vet ELISA Calculator!",
        u"This program records, calculates and reports animal-disease ELISA tests on 96-well plates, with a Chinese "
        u"and English interface.",
        u"",
        u"[1. Main Window]",
        u"  - Reading: opens the microplate reader window and reads the absorbances of a plate.",
        u"  - Open Data: opens an experiment data file (.ezz) saved before.",
        u"  - Save Data: saves the current experiment as a data file (.ezz); the default folder is \"export\" under "
        u"the program folder.",
        u"  - Help: shows this user guide.",
        u"  - En/中: switches the interface between English and Chinese.",
        u"  Keys: Ctrl+O open, Ctrl+S save (into the experiment's own file), Ctrl+Shift+S save as, F9 or Ctrl+R "
        u"calculate and generate the report, Ctrl+P print the report, Ctrl+E export it as PDF, F1 this guide. Tab "
        u"goes through every field, both grids and the calculate button; Return in a grid keeps the value and moves "
        u"down. An asterisk (*) in the title and on the \"Experiment Setup\" tab means unsaved changes.",
        u"",
        u"[2. Experiment Setup]",
        u"The \"Experiment Setup\" tab holds the whole experiment.",
        u"  1. Kit information: type the product code, kit name, brand and batch number by hand, or import a project "
        u"configuration template (.etm) from the folder \"import\" under the program folder; the import fills the kit "
        u"information and the judgment settings, but not the batch number.",
        u"  2. Experiment information: tester, reviewer, test date and test method (default ELISA).",
        u"  3. Judgment settings: choose one of the six judgment methods:",
        u"      1) S/P value",
        u"      2) PI inhibition rate",
        u"      3) C.O cut-off value",
        u"      4) A value",
        u"      5) S/N value",
        u"      6) Std. curve (quantitative kits: concentrations read off a standard curve)",
        u"  - The threshold formula, the negative criterion and the positive criterion are filled in by the method and "
        u"can be changed.",
        u"  - The two reference conditions decide whether the experiment is valid, for example \"N<=0.3\" and "
        u"\"P>=0.6\".",
        u"  - The additional condition is used only while its check box is ticked.",
        u"  - Titer (optional): for a kit that converts S/P to an antibody titer, enter the slope and the intercept of "
        u"the kit maker's equation log10(titer) = slope × log10(S/P) + intercept, and the upper edges of the titer "
        u"groups separated by commas. Take the numbers from the kit's insert; for example slope 1.464, intercept "
        u"3.197 and groups 396,1000,3000,6000, or slope 1.0, intercept 3.0 and groups 1000,5000. Leave all three "
        u"empty for a kit without titers. They are saved with the experiment and in the template.",
        u"  - Std. curve: enter the number of standard levels and the wells per level, the unit, the model (4PL, 5PL, "
        u"linear, semilog, loglog, p2p), the weights, the least R² and each level's concentration, rising from STD1. "
        u"The plate layout numbers the standards STD1 to STDn after the controls; the sample table gains a "
        u"\"Dilution\" column (empty = 1). The criteria judge C, the sample's concentration; leave both empty for "
        u"concentrations without judgment. Reference conditions may stay empty for this method. Two examples from "
        u"kit inserts:",
        u"      Sandwich kit (progesterone): 8 levels × 2 wells, 0;0.5;1;2.5;5;10;25;50 ng/mL, 4PL, no weights, "
        u"R² ≥ 0.98, negative criterion C<5, positive criterion C>=5.",
        u"      Competitive kit (aflatoxin M1 in milk, the OD falls as the concentration rises): 6 levels × 2 wells, "
        u"0;5;10;25;50;100 ng/L, 4PL, weights 1/y, R² ≥ 0.99, negative criterion C<50, positive criterion C>=50.",
        u"  4. Control setup: the replicate wells of the negative control, the positive control and the blank.",
        u"  5. Sample setup: enter the sample count and the table below gets one row per sample; enter the replicates "
        u"per sample. The sample IDs S1, S2, … are the program's: put the animal's or the tube's ID in \"Remarks\". A "
        u"barcode scanner that types an ID and Return fills the remarks row after row. Cells copied from a "
        u"spreadsheet paste into the table with Ctrl+V from the selected cell on.",
        u"  - Sample list (worklist): \"Import sample list…\" in the sample table's right-click menu reads a "
        u"spreadsheet or text file with one sample a line (ID, replicates and, for the standard curve, the dilution). "
        u"It sets the sample count and fills the remarks; a dilution is written as a factor (10) or a ratio (1:10 or "
        u"1/10), in the list as in the \"Dilution\" column.",
        u"  6. Plate layout and absorbances: select cells of the plate layout and the wells still missing are "
        u"numbered automatically, column by column, in the order B (blanks), P (positive controls), N (negative "
        u"controls), STD1 to STDn (standards, standard-curve method only), then the samples S1, S2, …; select numbered "
        u"cells again to take their numbers back. Type the absorbances or paste them from a spreadsheet.",
        u"",
        u"[3. Microplate Reader Reading]",
        u"  - Choose the reader model and the port, connect, then read.",
        u"  - The values read go straight into the absorbance grid.",
        u"",
        u"[4. Calculation & Report]",
        u"  - The calculate button computes the results and opens the report preview.",
        u"  - In the preview you can print the report, export it as JPG or PDF, and zoom in or out.",
        u"  - With titer settings the report adds a titer column, the titer statistics (mean titer, GMT, CV, positive "
        u"rate, minimum, maximum) and the titer-group chart (the flock profile). A sample whose calculated value is 0 "
        u"or below, or an error, has no titer: it shows \"-\" and is left out of the titer statistics.",
        u"",
        u"[5. Data Management]",
        u"  - Open and save experiment data files (.ezz) in the folder \"export\".",
        u"  - Saving proposes the file name \"ProductCode-Name-Date\" automatically.",
        u"  - Control trend: the P, N and P-N values of every calculated plate of a kit lot on a Levey-Jennings chart, "
        u"with the mean and the 1, 2 and 3 SD lines taken from the lot's first 20 valid plates or from target values "
        u"you enter. Plates that break a Westgard rule (1-3s, 2-2s, R-4s, 4-1s, 10-x) are marked and listed with "
        u"date and order ID; the chart exports as PDF or PNG.",
        u"  - Experiment records: every calculation and save is recorded in the records database. \"Records\" at the "
        u"top opens the Experiment Records tab: experiments by test or recording date, text and state (draft, "
        u"reviewed, released, amended), with their totals under the list. A double-click opens an experiment; "
        u"\"History\" shows under the list who changed what, when and why, for the experiment selected.",
        u"  - Review and sign-off: \"Review and sign\" in the report preview or in the records signs the recorded "
        u"experiment as reviewed or as released (on a lab server with your password). Whoever calculated an "
        u"experiment cannot release it unless the lab allows it. A signed experiment opens read-only and its report "
        u"names who signed it.",
        u"  - Amend: to change a signed experiment, press \"Amend\" in the Experiment Setup tab and give the reason. "
        u"The next calculation or save records the change as an amendment; the signature lapses and the experiment "
        u"needs signing again.",
        u"",
        u"[6. Project Config Import]",
        u"  - Import a project configuration template (.etm) to fill the kit and judgment settings without typing "
        u"them again.",
        u"",
        u"[7. Language Switch]",
        u"  - The language button at the top right switches between Chinese and English at any time.",
        u"",
        u"Technical support: +86 400-555-0196",
    });
}

// The Chinese guide, with the same seven sections in the same order as EnglishUserGuide; its
// headings use 【】 where the English uses [].
QString ChineseUserGuide()
{
    return Join({
        u"欢迎使用岱禾动物疫病计算软件！",
        u"本软件用于记录、计算动物疫病 ELISA 检测（96 孔板）并生成报告，界面支持中文和英文。",
        u"",
        u"【一、主界面】",
        u"  · 读取：打开酶标仪读数窗口，读取整板吸光度值。",
        u"  · 打开数据：打开以前保存的实验数据文件（.ezz）。",
        u"  · 保存数据：把当前实验保存为数据文件（.ezz），默认保存在程序目录下的“export”文件夹。",
        u"  · 帮助：显示本使用帮助。",
        u"  · 中/EN：在中文和英文界面之间切换。",
        u"  快捷键：Ctrl+O 打开，Ctrl+S 保存（保存到实验自己的文件），Ctrl+Shift+S 另存为，F9 或 Ctrl+R "
        u"计算并生成报告，"
        u"Ctrl+P 打印报告，Ctrl+E 导出PDF，F1 使用帮助。Tab "
        u"键依次经过所有输入框、两个表格和计算按钮；在表格中按回车保存"
        u"数值并移到下一行。标题和“实验设置”标签上的星号（*）表示有未保存的修改。",
        u"",
        u"【二、实验设置】",
        u"“实验设置”标签页包含整个实验的内容。",
        u"  1. 试剂盒信息：手工输入产品货号、试剂盒名称、品牌和批号；也可以从程序目录下的“import”文件夹导入项目配置文件"
        u"（.etm），导入后自动填写试剂盒信息和判断设置，但不包括批号。",
        u"  2. 实验信息：检测人、复核人、检测日期和检测方法（默认ELISA）。",
        u"  3. 判断设置：从六种判断方式中选择一种：",
        u"      1) S/P值",
        u"      2) PI抑制率",
        u"      3) C.O临界值",
        u"      4) A值",
        u"      5) S/N值",
        u"      6) 标准曲线（定量试剂盒：从标准曲线读出浓度）",
        u"  · 阈值公式、阴性判断和阳性判断由判断方式自动填写，也可以修改。",
        u"  · 两个参考条件决定实验是否成立，例如“N<=0.3”和“P>=0.6”。",
        u"  · 附加条件只有在勾选其复选框后才使用。",
        u"  · 滴度（可选）：对于把S/P换算为抗体滴度的试剂盒，填写试剂盒厂家公式 log10(滴度) = 斜率 × log10(S/P) + 截距 "
        u"中的斜率和截距，以及以逗号分隔的滴度分组上限。数值取自试剂盒说明书，例如斜率1.464、截距3.197、分组"
        u"396,1000,3000,6000，或斜率1.0、截距3.0、分组1000,"
        u"5000。不计算滴度的试剂盒三项留空。滴度设置随实验和项目配置文件"
        u"一起保存。",
        u"  · 标准曲线：填写标准品的级数和每级孔数、单位、曲线模型（4PL、5PL、linear、semilog、loglog、p2p）、权重、"
        u"最小R²以及各级浓度（从STD1起递增）。布板在对照之后按STD1到STDn给标准品编号；样本表增加“稀释倍数”列（留空为1）"
        u"。"
        u"阴性、阳性判断用C表示样本浓度；两项都留空时只给出浓度不作判断。本方法的参考条件可以留空。两个取自试剂盒说明书"
        u"的"
        u"例子：",
        u"      夹心法试剂盒（孕酮）：8级×2孔，0;0.5;1;2.5;5;10;25;50 ng/mL，4PL，不加权，R² ≥ 0.98，阴性判断C<5，"
        u"阳性判断C>=5。",
        u"      竞争法试剂盒（牛奶中的黄曲霉毒素M1，浓度越高OD越低）：6级×2孔，0;5;10;25;50;100 ng/L，4PL，权重1/y，"
        u"R² ≥ 0.99，阴性判断C<50，阳性判断C>=50。",
        u"  4. 对照设置：阴性对照、阳性对照和空白的重复孔数。",
        u"  5. "
        u"样本设置：输入样本数量，下面的表格自动按样本数调整行数；输入每个样本的重复次数。样本编号S1、S2…由程序生成，"
        u"动物或样品管编号请填在“备注”栏。扫码枪输入编号并回车，备注逐行填入。从表格软件复制的单元格可用Ctrl+"
        u"V自所选单元格"
        u"起粘贴。",
        u"  · "
        u"样本清单：在样本表的右键菜单中选“导入样本清单…”，读取每行一个样本的表格或文本文件（编号、重复数，标准曲线法"
        u"还有稀释倍数）；导入后自动设置样本数并填写备注。稀释倍数可写作倍数（10）或比例（1:10或1/"
        u"10），清单和“稀释倍数”"
        u"栏相同。",
        u"  6. "
        u"布板与吸光度：在布板表格中框选单元格，尚未布板的孔按列自动编号，顺序为B（空白）、P（阳性对照）、N（阴性对照）"
        u"、STD1到STDn（标准品，仅标准曲线法）、再到样本S1、S2…；再次框选已编号的单元格可取消编号。"
        u"吸光度值可以直接输入，也可以从表格软件粘贴。",
        u"",
        u"【三、酶标仪读数】",
        u"  · 选择酶标仪型号和端口，连接后读数。",
        u"  · 读到的数值自动填入吸光度表格。",
        u"",
        u"【四、计算与报告】",
        u"  · 点击计算按钮计算结果并打开报告预览。",
        u"  · 在预览中可以打印报告、导出JPG或PDF，并放大缩小。",
        u"  · 设置了滴度时，报告增加滴度列、滴度统计（平均滴度、几何平均滴度、CV、阳性率、最小值、最大值）和滴度分组图"
        u"（群体滴度分布）。计算值≤0或出错的样本无滴度，显示为“-”，不计入滴度统计。",
        u"",
        u"【五、数据管理】",
        u"  · 在“export”文件夹中打开和保存实验数据文件（.ezz）。",
        u"  · 保存时自动生成文件名“货号-名称-日期”。",
        u"  · "
        u"质控趋势：把某一试剂盒批号每块已计算板的P、N和P-N画在Levey-Jennings质控图上，均值和1、2、3倍SD线取自该批号"
        u"前20块有效板，或取自输入的目标值。违反Westgard规则（1-3s、2-2s、R-4s、4-1s、10-x）的板会被标出，并连同日期和"
        u"实验单号列出；质控图可导出为PDF或PNG。",
        u"  · "
        u"实验记录：每次计算和保存都记入实验记录数据库。点击顶部的“记录”打开“实验记录”标签页：按检测或记录日期、文字和"
        u"状态（草稿、已审核、已签发、已修改）列出实验，列表下方显示合计。双击打开实验；“历史记录”在列表下方显示所选实"
        u"验"
        u"由谁、何时、为何改了什么。",
        u"  · "
        u"审核签发：在报告预览或实验记录中点击“审核签发”，把已记录的实验签为已审核或已签发（连接实验室服务器时需输入"
        u"密码）。计算实验的人不能签发该实验，除非实验室允许。已签名的实验打开后只读，报告注明签名人。",
        u"  · 修改：要修改已签名的实验，在“实验设置”标签页点击“修改”并说明原因。下次计算或保存时记为修改，原签名失效，"
        u"实验须重新签名。",
        u"",
        u"【六、项目配置导入】",
        u"  · 导入项目配置文件（.etm），自动填写试剂盒和判断设置，避免重复输入。",
        u"",
        u"【七、语言切换】",
        u"  · 点击右上角的语言按钮，随时在中文和英文之间切换。",
        u"",
        u"技术支持电话：400-555-0196",
    });
}
