// The editor's captions in the current language: group and field captions are fixed English or Chinese texts (some
// deliberately differ from the dictionary, such as "Product No.:"), hints go through the dictionary.
#include "experiment/ExperimentEditor.h"

#include "experiment/AbsorbanceGridView.h"
#include "experiment/CalculateButton.h"
#include "experiment/JudgmentMethod.h"
#include "experiment/LayoutGridView.h"
#include "experiment/SampleTableView.h"
#include "lang/Language.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The caption for the current language, chosen without the dictionary.
QString Pick(const char* english, const char16_t* chinese)
{
    // English captions are read as UTF-8 and Chinese ones as UTF-16 literals, so neither passes
    // through the dictionary; IsEnglish() is read on every call, so the result follows a language
    // switch.
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf16(chinese);
}

} // namespace

// Qt sends LanguageChange to widgets when a translator is installed or removed; the editor
// relabels itself first and then hands the event on to QWidget.
void ExperimentEditor::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
    QWidget::changeEvent(event);
}

// Needs the built layout: it dereferences the calculate button, sign and amend buttons, grids,
// method list and the named groups and labels without checking for null.
void ExperimentEditor::RetranslateUi()
{
    // Object name mapped to its English and Chinese title; each name must have been registered in
    // m_groups while building, since value() returns nullptr for a missing key.
    const std::pair<const char*, std::pair<const char*, const char16_t*>> groups[] = {
        {"layoutGroup", {"Plate Layout", u"布板设置"}},    {"absorbanceGroup", {"Absorbance Values", u"吸光度值"}},
        {"kitGroup", {"Kit Information", u"试剂盒信息"}},  {"experimentGroup", {"Experiment Info", u"实验信息"}},
        {"reportGroup", {"Generate Report", u"生成报告"}}, {"judgmentGroup", {"Judgment Settings", u"判断设置"}},
        {"sampleGroup", {"Sample Settings", u"样本设置"}}, {"controlGroup", {"Control Setup", u"对照设置"}},
        {"curveGroup", {"Standard Curve", u"标准曲线"}},
    };
    for (const auto& [name, text] : groups)
        m_groups.value(QString::fromLatin1(name))->setTitle(Pick(text.first, text.second));

    // Same scheme as the groups: each name must exist in m_labels, or the lookup yields nullptr.
    const std::pair<const char*, std::pair<const char*, const char16_t*>> labels[] = {
        {"productCodeLabel", {"Product No.:", u"产品货号："}},
        {"kitNameLabel", {"Kit Name:", u"试剂盒名称："}},
        {"kitLotLabel", {"Kit Lot No.:", u"试剂盒批号："}},
        {"kitBrandLabel", {"Kit Brand:", u"试剂盒品牌："}},
        {"testerLabel", {"Tester:", u"检测人："}},
        {"reviewerLabel", {"Reviewer:", u"复核人："}},
        {"testDateLabel", {"Test Date:", u"检测日期："}},
        {"testMethodLabel", {"Test Method:", u"检测方法："}},
        {"negativeCriterionLabel", {"Negative Criteria:", u"阴性判断："}},
        {"positiveCriterionLabel", {"Positive Criteria:", u"阳性判断："}},
        {"methodLabel", {"Method:", u"判断方式："}},
        {"thresholdFormulaLabel", {"Thr. Formula:", u"阈值公式："}},
        {"reference1Label", {"Reference 1:", u"参考1："}},
        {"reference2Label", {"Reference 2:", u"参考2："}},
        {"sampleCountLabel", {"Sample Count:", u"样本数量："}},
        {"sampleRepeatsLabel", {"Replicates:", u"重复次数："}},
        {"negativeRepeatsLabel", {"Neg. Ctrl Rep.:", u"阴对重复："}},
        {"positiveRepeatsLabel", {"Pos. Ctrl Rep.:", u"阳对重复："}},
        {"blankRepeatsLabel", {"Blank Rep.:", u"空白重复："}},
        {"titerLabel", {"Titer:", u"滴度："}},
    };
    for (const auto& [name, text] : labels)
        m_labels.value(QString::fromLatin1(name))->setText(Pick(text.first, text.second));
    // The calculate button's caption and the additional switch use fixed texts, while sign and
    // amend go through the dictionary.
    m_calculate->SetCaption(Pick("Calculate & Generate Report", u"计算结果生成报告"));
    m_additional->setText(Pick("Additional Condition", u"附加条件"));
    m_sign->setText(Translate(u"审核签发"));
    m_amend->setText(Translate(u"修改"));
    m_absorbanceGrid->CopyAction()->setText(Pick("Copy", u"复制"));
    m_absorbanceGrid->PasteAction()->setText(Pick("Paste", u"粘贴"));
    m_absorbanceGrid->ClearAction()->setText(Pick("Clear", u"清除"));
    m_absorbanceGrid->ReaderAction()->setText(Pick("Read from Reader", u"酶标仪读数"));
    m_absorbanceGrid->ImportFileAction()->setText(Translate(u"从文件导入吸光度…"));
    m_samples->ImportListAction()->setText(Translate(u"导入样本清单…"));

    // The editor's own status tip, used when the pointer is over no control with its own tip.
    setStatusTip(IsEnglish() ? QStringLiteral("Experiment Setup") : Translate(u"实验设置"));
    m_samples->setStatusTip(Pick("Sample Settings", u"样本设置"));

    // A brand that reads as the other language's default brand follows the language; any other brand stays. A
    // read-only (signed) experiment never changes, not even its brand.
    const QString& brand = m_record->Text(ExperimentRecord::KitBrand);
    const QString english = QStringLiteral("Corvane");
    const QString chinese = QStringLiteral("岱禾");
    // For example, switching to English while the brand reads as the Chinese default sets the
    // English default; a brand typed by the user matches neither default and is kept. SetText goes
    // through the record, so the brand field updates through the record's signal.
    if (!m_readOnly && brand == (IsEnglish() ? chinese : english))
        m_record->SetText(ExperimentRecord::KitBrand, IsEnglish() ? english : chinese);

    // Each control paired with its dictionary hint, shown as a status tip. The calculate button's
    // icon and caption carry the same hint, so hovering over either part of the button shows it
    // too.
    const std::pair<QWidget*, const char16_t*> hints[] = {
        {m_import, u"导入项目配置文件"},
        {FieldEdit(ExperimentRecord::ProductCode), u"输入产品货号"},
        {FieldEdit(ExperimentRecord::KitName), u"输入试剂盒名称"},
        {FieldEdit(ExperimentRecord::KitLotNo), u"输入试剂盒批号"},
        {FieldEdit(ExperimentRecord::KitBrand), u"输入试剂盒品牌"},
        {FieldEdit(ExperimentRecord::Tester), u"输入检测人姓名"},
        {FieldEdit(ExperimentRecord::Reviewer), u"输入复核人姓名（仅为填写的姓名，不是签名）"},
        {FieldEdit(ExperimentRecord::TestMethod), u"输入检测方法，默认ELISA法"},
        {m_date, u"选择检测日期"},
        {m_groups.value(QStringLiteral("judgmentGroup")),
         u"备注：N表示阴性对照；P表示阳性对照；B表示空白孔；S表示样本孔"},
        {FieldEdit(ExperimentRecord::NegativeJudgment), u"阴性样本满足的条件"},
        {FieldEdit(ExperimentRecord::PositiveJudgment), u"阳性样本满足的条件"},
        {m_methods, u"选择判断方法"},
        {FieldEdit(ExperimentRecord::ThresholdFormula), u"输入阈值公式"},
        {FieldEdit(ExperimentRecord::AdditionalCondition), u"输入附加条件"},
        {m_additional, u"是否为附加条件"},
        {FieldEdit(ExperimentRecord::Reference1), u"实验成立条件1"},
        {FieldEdit(ExperimentRecord::Reference2), u"实验成立条件2"},
        {FieldEdit(ExperimentRecord::SampleCount), u"输入样本数量，下面表格会自动更改行数"},
        {FieldEdit(ExperimentRecord::SampleRepeats), u"样本重复次数"},
        {FieldEdit(ExperimentRecord::BlankRepeats), u"空白重复："},
        {FieldEdit(ExperimentRecord::NegativeCtrlRepeats), u"阴对重复："},
        {FieldEdit(ExperimentRecord::PositiveCtrlRepeats), u"阳对重复："},
        {m_calculate, u"点击开始计算并生成报告"},
        {m_calculate->Icon(), u"点击开始计算并生成报告"},
        {m_calculate->Caption(), u"点击开始计算并生成报告"},
        {m_layoutGrid, u"框选孔位，按空白B、阳性P、阴性N、样本S1、S2…的顺序自动标号，已编号的孔再次点击取消编号"},
        {m_absorbanceGrid, u"输入吸光度值，可以用复制、粘贴快捷键"},
        {m_absorbanceImport, u"读入酶标仪软件导出的文件（CSV、TXT、XLSX），也可以把文件拖到吸光度表格上"},
        {FieldEdit(ExperimentRecord::TiterSlope), u"滴度公式 log10(滴度) = 斜率 × log10(S/P) + 截距，留空则不计算滴度"},
        {FieldEdit(ExperimentRecord::TiterIntercept),
         u"滴度公式 log10(滴度) = 斜率 × log10(S/P) + 截距，留空则不计算滴度"},
        {FieldEdit(ExperimentRecord::TiterGroups), u"滴度分组的上限，以逗号分隔，如 396,1000,3000"},
    };
    for (const auto& [control, text] : hints)
        control->setStatusTip(Translate(text));
    // The titer fields name their part inside the box and explain the equation in a tooltip.
    for (const ExperimentRecord::Field field :
         {ExperimentRecord::TiterSlope, ExperimentRecord::TiterIntercept, ExperimentRecord::TiterGroups})
        FieldEdit(field)->setToolTip(FieldEdit(field)->statusTip());
    // Rerun on a language switch so that enabled titer fields get placeholders in the new
    // language.
    ShowTiterPlaceholders();
    // Only the import buttons and the method list show their hint as a tooltip too.
    m_import->setToolTip(m_import->statusTip());
    m_absorbanceImport->setToolTip(m_absorbanceImport->statusTip());
    // Resizes the button to its size hint.
    m_absorbanceImport->adjustSize();
    m_methods->setToolTip(m_methods->statusTip());
    // Item i is renamed after JudgmentMethod::FromIndex(i), so the list must hold the methods in
    // index order. Only the texts change, and the chosen item stays as it was.
    for (int i = 0; i < m_methods->count(); ++i)
        m_methods->setItemText(i, JudgmentMethod::FromIndex(i).Name());

    // Kept for the histogram chart, which reads them through HistogramTitle() and HistogramHint().
    m_histogramHint = Translate(u"三次样条曲线拟合");
    m_histogramTitle = Translate(u"OD分布直方图");
}

// Reads each field's enabled state at the time of the call, so it must run again whenever those
// fields are enabled or disabled.
void ExperimentEditor::ShowTiterPlaceholders()
{
    // A disabled field draws its placeholder in the colour of disabled text, where "Slope" would pass for a value:
    // only a field that can be typed into names its part.
    const std::pair<ExperimentRecord::Field, const char16_t*> titerPlaceholders[] = {
        {ExperimentRecord::TiterSlope, u"斜率"},
        {ExperimentRecord::TiterIntercept, u"截距"},
        {ExperimentRecord::TiterGroups, u"分组上限"}};
    for (const auto& [field, text] : titerPlaceholders)
        FieldEdit(field)->setPlaceholderText(FieldEdit(field)->isEnabled() ? Translate(text) : QString());
}
