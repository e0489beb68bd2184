/*
 * Builds the experiment editor window over one ExperimentRecord and keeps its controls and the
 * record in step in both directions. The constructor runs BuildLayout, then BindRecord.
 * BuildLayout makes the three columns (kit and judgment; controls, samples, standard curve and
 * report; plate layout and absorbances) and the tab order. BindRecord connects each control's user
 * signal to a record change made through RunCommand, and each record signal to a Show method that
 * redraws only what differs. The curve panel's line edits are merged into the editor's tables
 * during layout, so that BindRecord binds them with the rest. Calculation, sign-off, amending and
 * imports leave as signals, and ShowSignOff locks the input groups.
 */
#include "experiment/ExperimentEditor.h"

#include "base/CommandRunner.h"
#include "base/UiServices.h"
#include "experiment/AbsorbanceEditing.h"
#include "experiment/AbsorbanceGridView.h"
#include "experiment/CalculateButton.h"
#include "experiment/CountText.h"
#include "experiment/CurveSettingsPanel.h"
#include "experiment/JudgmentMethod.h"
#include "experiment/LayoutGridView.h"
#include "experiment/PlateGridModel.h"
#include "experiment/PlateNumbering.h"
#include "experiment/SampleTableModel.h"
#include "experiment/SampleTableView.h"
#include "experiment/WindowFont.h"
#include "lang/Language.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Keeps a button in the top-right corner of a group box, on the line of its title, so that it takes no height from
// the box's contents; it follows the box's size and its own (a caption in another language).
class TitleCornerPlacer final : public QObject
{
public:
    // Parented to the box, so it is deleted with it. It watches both widgets, because a resize of
    // either one moves the corner.
    TitleCornerPlacer(QGroupBox* box, QWidget* button) : QObject(box), m_box(box), m_button(button)
    {
        box->installEventFilter(this);
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Example: a 600-pixel box and a 90-pixel button put the button at x 502, 8 pixels in from
        // the right edge, on the title line at y 0.
        if (event->type() == QEvent::Resize)
            m_button->move(m_box->width() - m_button->width() - 8, 0);
        // Events are only watched here, never consumed.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_box;
    QWidget* m_button;
};

// The left and middle columns have fixed widths; the right part takes the rest of the width.
constexpr int kLeftWidth = 323;
constexpr int kMiddleWidth = 361;
constexpr int kJudgmentHeight = 310;

// An open folder, drawn here: the style's standard icon would first search the desktop's icon themes, which took a
// quarter of the editor's construction.
QIcon OpenFolderIcon()
{
    // A 24 by 24 transparent pixmap with the folder's back and tab drawn first and its open front
    // flap drawn over it.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x7A, 0x5B, 0x12), 1.5));
    painter.setBrush(QColor(0xF2, 0xC9, 0x4C));
    painter.drawPolygon(QPolygonF({QPointF(2, 20), QPointF(2, 5), QPointF(9, 5), QPointF(11, 7), QPointF(19, 7),
                                   QPointF(19, 10), QPointF(2, 10)}));
    painter.setBrush(QColor(0xF7, 0xDA, 0x7A));
    painter.drawPolygon(QPolygonF({QPointF(2, 20), QPointF(6, 11), QPointF(22, 11), QPointF(18, 20)}));
    painter.end();
    return QIcon(pixmap);
}

// Keys that move the focus or end editing; the count fields' key filter lets these through
// whatever text they carry.
bool IsNavigationKey(int key)
{
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter ||
           key == Qt::Key_Escape;
}

// Gives every group box's grid the same margins and spacing.
QGridLayout* GridIn(QGroupBox* box)
{
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(8, 4, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    return grid;
}

} // namespace

ExperimentEditor::ExperimentEditor(ExperimentRecord& record, UiServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_record(&record)
{
    setObjectName(QStringLiteral("ExperimentEditor"));
    resize(1540, 707);
    // A white window background. A plain QWidget paints its palette's Window colour only when
    // auto-fill is on.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    setFont(QFont(WindowFontFamily(), 9));

    // Layout comes first, because BindRecord walks the edit tables that the layout fills,
    // including the curve panel's edits.
    BuildLayout();
    BindRecord();

    // The window sees the key before any of its controls, as a line edit would otherwise take Ctrl+Shift+V.
    auto* saveTemplate = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), this);
    // The shortcut fires while the focus is anywhere inside the editor, and not while it is in
    // another window.
    saveTemplate->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveTemplate, &QShortcut::activated, this, &ExperimentEditor::SaveTemplate);

    // Captions are set last, once every labelled control exists.
    RetranslateUi();
}

ExperimentEditor::~ExperimentEditor()
{
    // Controls and models still use the window's members while they go (an open cell editor commits its text through
    // its model), so they go before the members do.
    const QObjectList owned = children();
    // owned is a copy, because each delete takes that child out of children() while the loop runs.
    for (QObject* child : owned)
        delete child;
}

// ---------------------------------------------------------------------------------------------------------------
// Layout

void ExperimentEditor::BuildLayout()
{
    // The three columns need about 1250 x 650 pixels; on a smaller screen the window scrolls instead of pushing the
    // main window past the screen's edges.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("editorScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control; the area scrolls to the one with the focus by itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The content is stretched to the area when there is room, and scrolls only when its minimum
    // size does not fit.
    scroll->setWidgetResizable(true);
    m_content = new QWidget(scroll);
    m_content->setObjectName(QStringLiteral("editorContent"));
    m_content->setAutoFillBackground(true);
    auto* columns = new QHBoxLayout(m_content);
    columns->setContentsMargins(6, 4, 6, 6);
    columns->setSpacing(6);
    columns->addWidget(BuildLeftColumn());
    columns->addWidget(BuildMiddleColumn());
    columns->addWidget(BuildRightPart(), 1);
    scroll->setWidget(m_content);
    // The sign-off banner sits above the scroll area, outside it, so it stays in view whatever is
    // scrolled. It stays hidden until ShowSignOff gives it a text.
    m_signOffBanner = new QLabel(this);
    m_signOffBanner->setObjectName(QStringLiteral("signOffBanner"));
    m_signOffBanner->setWordWrap(true);
    m_signOffBanner->setMargin(6);
    m_signOffBanner->setAutoFillBackground(true);
    QPalette notice = m_signOffBanner->palette();
    notice.setColor(QPalette::Window, QColor(226, 239, 218));
    notice.setColor(QPalette::WindowText, QColor(38, 74, 28));
    m_signOffBanner->setPalette(notice);
    m_signOffBanner->hide();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_signOffBanner);
    outer->addWidget(scroll);
    // Runs last, because the chain names widgets from all three columns.
    SetTabOrder();
}

void ExperimentEditor::SetTabOrder()
{
    // Down each column, left to right, as the work goes: kit and judgment, controls and samples, the two plates, and
    // the calculate button last. The order the widgets were made in follows the layout's construction instead.
    const QList<QWidget*> chain = {FieldEdit(ExperimentRecord::ProductCode),
                                   m_import,
                                   FieldEdit(ExperimentRecord::KitName),
                                   FieldEdit(ExperimentRecord::KitBrand),
                                   FieldEdit(ExperimentRecord::KitLotNo),
                                   m_methods,
                                   FieldEdit(ExperimentRecord::ThresholdFormula),
                                   FieldEdit(ExperimentRecord::NegativeJudgment),
                                   FieldEdit(ExperimentRecord::PositiveJudgment),
                                   FieldEdit(ExperimentRecord::Reference1),
                                   FieldEdit(ExperimentRecord::Reference2),
                                   m_additional,
                                   FieldEdit(ExperimentRecord::AdditionalCondition),
                                   FieldEdit(ExperimentRecord::TiterSlope),
                                   FieldEdit(ExperimentRecord::TiterIntercept),
                                   FieldEdit(ExperimentRecord::TiterGroups),
                                   m_date,
                                   FieldEdit(ExperimentRecord::TestMethod),
                                   FieldEdit(ExperimentRecord::Tester),
                                   FieldEdit(ExperimentRecord::Reviewer),
                                   FieldEdit(ExperimentRecord::PositiveCtrlRepeats),
                                   FieldEdit(ExperimentRecord::NegativeCtrlRepeats),
                                   FieldEdit(ExperimentRecord::BlankRepeats),
                                   FieldEdit(ExperimentRecord::SampleCount),
                                   FieldEdit(ExperimentRecord::SampleRepeats),
                                   m_samples,
                                   FieldEdit(ExperimentRecord::StandardCount),
                                   FieldEdit(ExperimentRecord::StandardRepeats),
                                   FieldEdit(ExperimentRecord::ConcentrationUnit),
                                   m_curve->ModelList(),
                                   m_curve->WeightingList(),
                                   FieldEdit(ExperimentRecord::CurveMinR2),
                                   m_curve->ConcentrationTable(),
                                   m_layoutGrid,
                                   m_absorbanceImport,
                                   m_absorbanceGrid,
                                   m_calculate,
                                   m_sign,
                                   m_amend};
    // Calling setTabOrder on each neighbouring pair links the whole list. A hidden or disabled
    // widget stays in the chain, and Qt skips it when Tab is pressed.
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
}

// Lists the widgets that Tab visits, in order, by walking Qt's focus chain from the product code
// edit. A widget counts if it takes Tab focus, is visible within the editor, is enabled and is not
// a direct child of a widget already listed. The walk ends on coming back to the start, on a null
// widget, or on a widget outside the editor. Example: the date picker is listed, but its inner
// text edit, whose parent is the picker, is not.
QList<QWidget*> ExperimentEditor::TabChain() const
{
    QList<QWidget*> chain;
    QWidget* first = FieldEdit(ExperimentRecord::ProductCode);
    QWidget* widget = first;
    do {
        // A control's inner part (the date picker's text) stands for the control; a disabled one takes no Tab.
        const bool innerPart = chain.contains(widget->parentWidget());
        if (widget->focusPolicy() & Qt::TabFocus && widget->isVisibleTo(this) && widget->isEnabled() && !innerPart)
            chain.append(widget);
        widget = widget->nextInFocusChain();
    } while (widget && widget != first && isAncestorOf(widget));
    return chain;
}

QSize ExperimentEditor::FullSize() const
{
    // The content's minimum size, which is the size the window needs to show everything without
    // scrolling.
    return m_content->minimumSizeHint();
}

// Registers the edit under its field for BindRecord; the caller places it and sets any width.
QLineEdit* ExperimentEditor::AddEdit(ExperimentRecord::Field field, const char* name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    m_edits.insert(field, edit);
    return edit;
}

QLineEdit* ExperimentEditor::AddEdit(ExperimentRecord::CountField field, const char* name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    m_countEdits.insert(field, edit);
    return edit;
}

// Labels are found again by object name, as ShowMethod does for the threshold formula and titer
// captions.
QLabel* ExperimentEditor::AddLabel(const char* name)
{
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    m_labels.insert(label->objectName(), label);
    return label;
}

QWidget* ExperimentEditor::BuildLeftColumn()
{
    auto* column = new QWidget(this);
    column->setFixedWidth(kLeftWidth);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    // A positive height fixes the box and gives it no stretch; a height of 0 would let it take the
    // spare height. All three boxes here are fixed: 161 + 310 + 98 pixels plus two 4-pixel gaps
    // make 577, and the stretch added last takes what is left.
    const auto group = [&](const char* name, int height) {
        auto* box = new QGroupBox(column);
        box->setObjectName(QString::fromLatin1(name));
        if (height > 0)
            box->setFixedHeight(height);
        m_groups.insert(box->objectName(), box);
        stack->addWidget(box, height > 0 ? 0 : 1);
        return box;
    };

    QGroupBox* kit = group("kitGroup", 161);
    QGridLayout* kitGrid = GridIn(kit);
    m_import = new QToolButton(kit);
    m_import->setObjectName(QStringLiteral("importTemplateButton"));
    m_import->setText(QStringLiteral("···"));
    // A raised button with its frame always drawn: flat, the three dots read as a text that cannot be clicked.
    m_import->setAutoRaise(false);
    m_import->setCursor(Qt::PointingHandCursor);
    m_import->setFixedWidth(28);
    connect(m_import, &QToolButton::clicked, this, &ExperimentEditor::ImportTemplate);
    kitGrid->addWidget(AddLabel("productCodeLabel"), 0, 0);
    kitGrid->addWidget(AddEdit(ExperimentRecord::ProductCode, "productCodeEdit"), 0, 1);
    kitGrid->addWidget(m_import, 0, 2);
    kitGrid->addWidget(AddLabel("kitNameLabel"), 1, 0);
    kitGrid->addWidget(AddEdit(ExperimentRecord::KitName, "kitNameEdit"), 1, 1, 1, 2);
    kitGrid->addWidget(AddLabel("kitBrandLabel"), 2, 0);
    kitGrid->addWidget(AddEdit(ExperimentRecord::KitBrand, "kitBrandEdit"), 2, 1, 1, 2);
    kitGrid->addWidget(AddLabel("kitLotLabel"), 3, 0);
    kitGrid->addWidget(AddEdit(ExperimentRecord::KitLotNo, "kitLotEdit"), 3, 1, 1, 2);

    QGroupBox* judgment = group("judgmentGroup", kJudgmentHeight);
    QGridLayout* judgmentGrid = GridIn(judgment);
    m_methods = new QComboBox(judgment);
    m_methods->setObjectName(QStringLiteral("methodList"));
    for (const JudgmentMethod& method : JudgmentMethod::All())
        m_methods->addItem(method.ChineseName());
    // No method is selected until ShowMethod shows the record's method.
    m_methods->setCurrentIndex(-1);
    judgmentGrid->addWidget(AddLabel("methodLabel"), 0, 0);
    judgmentGrid->addWidget(m_methods, 0, 1);
    judgmentGrid->addWidget(AddLabel("thresholdFormulaLabel"), 1, 0);
    judgmentGrid->addWidget(AddEdit(ExperimentRecord::ThresholdFormula, "thresholdFormulaEdit"), 1, 1);
    judgmentGrid->addWidget(AddLabel("negativeCriterionLabel"), 2, 0);
    judgmentGrid->addWidget(AddEdit(ExperimentRecord::NegativeJudgment, "negativeCriterionEdit"), 2, 1);
    judgmentGrid->addWidget(AddLabel("positiveCriterionLabel"), 3, 0);
    judgmentGrid->addWidget(AddEdit(ExperimentRecord::PositiveJudgment, "positiveCriterionEdit"), 3, 1);
    judgmentGrid->addWidget(AddLabel("reference1Label"), 4, 0);
    judgmentGrid->addWidget(AddEdit(ExperimentRecord::Reference1, "reference1Edit"), 4, 1);
    judgmentGrid->addWidget(AddLabel("reference2Label"), 5, 0);
    judgmentGrid->addWidget(AddEdit(ExperimentRecord::Reference2, "reference2Edit"), 5, 1);
    // The check box stands in column 0, where the row's caption would be.
    m_additional = new QCheckBox(judgment);
    m_additional->setObjectName(QStringLiteral("additionalConditionSwitch"));
    judgmentGrid->addWidget(m_additional, 6, 0);
    judgmentGrid->addWidget(AddEdit(ExperimentRecord::AdditionalCondition, "additionalConditionEdit"), 6, 1);
    // The kit's optional titer equation and groups on one row across the box, so the group edges get room:
    // caption, slope, intercept, then the edges.
    auto* titers = new QHBoxLayout();
    titers->setSpacing(4);
    titers->addWidget(AddLabel("titerLabel"));
    QLineEdit* slope = AddEdit(ExperimentRecord::TiterSlope, "titerSlopeEdit");
    QLineEdit* intercept = AddEdit(ExperimentRecord::TiterIntercept, "titerInterceptEdit");
    for (QLineEdit* number : {slope, intercept}) {
        number->setFixedWidth(62);
        titers->addWidget(number);
    }
    titers->addWidget(AddEdit(ExperimentRecord::TiterGroups, "titerGroupsEdit"), 1);
    // The editor watches these three edits for being enabled or disabled, and then redraws their
    // placeholders through ShowTiterPlaceholders.
    for (QLineEdit* titer : {slope, intercept, FieldEdit(ExperimentRecord::TiterGroups)})
        titer->installEventFilter(this);
    judgmentGrid->addLayout(titers, 7, 0, 1, 2);
    judgmentGrid->setColumnStretch(1, 1);

    QGroupBox* experiment = group("experimentGroup", 98);
    QGridLayout* experimentGrid = GridIn(experiment);
    // The picker edits only the date; the handler in BindRecord keeps the record's time of day.
    m_date = new QDateEdit(experiment);
    m_date->setObjectName(QStringLiteral("testDatePicker"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    experimentGrid->addWidget(AddLabel("testDateLabel"), 0, 0);
    experimentGrid->addWidget(m_date, 0, 1);
    experimentGrid->addWidget(AddLabel("testMethodLabel"), 0, 2);
    experimentGrid->addWidget(AddEdit(ExperimentRecord::TestMethod, "testMethodEdit"), 0, 3);
    experimentGrid->addWidget(AddLabel("testerLabel"), 1, 0);
    experimentGrid->addWidget(AddEdit(ExperimentRecord::Tester, "testerEdit"), 1, 1);
    experimentGrid->addWidget(AddLabel("reviewerLabel"), 1, 2);
    experimentGrid->addWidget(AddEdit(ExperimentRecord::Reviewer, "reviewerEdit"), 1, 3);
    experimentGrid->setColumnStretch(1, 1);
    experimentGrid->setColumnStretch(3, 1);

    // The calculate button stands under the sample table: in the left column it would make that column the
    // tallest and push the editor past a 768-pixel screen.
    stack->addStretch(1);
    return column;
}

QWidget* ExperimentEditor::BuildMiddleColumn()
{
    auto* column = new QWidget(this);
    column->setFixedWidth(kMiddleWidth);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);

    auto* controls = new QGroupBox(column);
    controls->setObjectName(QStringLiteral("controlGroup"));
    controls->setFixedHeight(78);
    m_groups.insert(controls->objectName(), controls);
    auto* controlsGrid = GridIn(controls);
    const std::pair<const char*, std::pair<ExperimentRecord::CountField, const char*>> repeats[] = {
        {"positiveRepeatsLabel", {ExperimentRecord::PositiveCtrlRepeats, "positiveRepeatsEdit"}},
        {"negativeRepeatsLabel", {ExperimentRecord::NegativeCtrlRepeats, "negativeRepeatsEdit"}},
        {"blankRepeatsLabel", {ExperimentRecord::BlankRepeats, "blankRepeatsEdit"}},
    };
    // Each caption above its edit, so the three long English captions fit beside each other.
    controlsGrid->setVerticalSpacing(1);
    int col = 0;
    // Each pass puts a caption in row 0 and its edit in row 1 of the next column, from 0 to 2.
    for (const auto& [label, edit] : repeats) {
        controlsGrid->addWidget(AddLabel(label), 0, col);
        QLineEdit* line = AddEdit(edit.first, edit.second);
        line->setFixedWidth(40);
        controlsGrid->addWidget(line, 1, col++, Qt::AlignLeft);
    }
    stack->addWidget(controls);

    auto* samples = new QGroupBox(column);
    samples->setObjectName(QStringLiteral("sampleGroup"));
    m_groups.insert(samples->objectName(), samples);
    auto* samplesLayout = new QVBoxLayout(samples);
    samplesLayout->setContentsMargins(8, 4, 8, 8);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(AddLabel("sampleCountLabel"));
    QLineEdit* count = AddEdit(ExperimentRecord::SampleCount, "sampleCountEdit");
    countRow->addWidget(count);
    countRow->addWidget(AddLabel("sampleRepeatsLabel"));
    QLineEdit* sampleRepeats = AddEdit(ExperimentRecord::SampleRepeats, "sampleRepeatsEdit");
    countRow->addWidget(sampleRepeats);
    samplesLayout->addLayout(countRow);
    // Digits only, typed: Ctrl+C/V/X are dropped too (Ctrl+A passes); text pasted from the field's own menu is not
    // filtered.
    count->installEventFilter(this);
    sampleRepeats->installEventFilter(this);

    // The sample table's model and view both work on the record directly. The view's status
    // messages and list-import requests go out as the editor's own signals.
    m_sampleModel = new SampleTableModel(*m_record, this);
    m_samples = new SampleTableView(m_sampleModel, *m_record, samples);
    connect(m_samples, &SampleTableView::statusMessage, this, &ExperimentEditor::statusMessage);
    connect(m_samples, &SampleTableView::importListRequested, this, &ExperimentEditor::sampleListImportRequested);
    samplesLayout->addWidget(m_samples, 1);
    stack->addWidget(samples, 1);

    // The standard curve's settings under the samples, whose table gives up the height: in the judgment box they
    // would push the left column past a 768-pixel screen. The method uses neither the threshold formula nor titers,
    // which it hides there.
    auto* curve = new QGroupBox(column);
    curve->setObjectName(QStringLiteral("curveGroup"));
    m_groups.insert(curve->objectName(), curve);
    auto* curveLayout = new QVBoxLayout(curve);
    curveLayout->setContentsMargins(8, 4, 8, 6);
    m_curve = new CurveSettingsPanel(*m_record, m_services, curve);
    // The panel's edits join the editor's tables before BindRecord runs, so they get the same
    // two-way binding as every other edit. The panel binds its lists and its table itself.
    for (auto it = m_curve->Edits().cbegin(); it != m_curve->Edits().cend(); ++it)
        m_edits.insert(it.key(), it.value());
    for (auto it = m_curve->CountEdits().cbegin(); it != m_curve->CountEdits().cend(); ++it)
        m_countEdits.insert(it.key(), it.value());
    curveLayout->addWidget(m_curve);
    // Stays hidden until ShowMethod finds a standard-curve method.
    curve->setVisible(false);
    stack->addWidget(curve);

    auto* report = new QGroupBox(column);
    report->setObjectName(QStringLiteral("reportGroup"));
    m_groups.insert(report->objectName(), report);
    auto* reportLayout = new QVBoxLayout(report);
    reportLayout->setContentsMargins(8, 4, 8, 6);
    // Calculate, sign and amend only emit signals; whoever listens to them does the work.
    m_calculate = new CalculateButton(report);
    reportLayout->addWidget(m_calculate, 0, Qt::AlignCenter);
    connect(m_calculate, &CalculateButton::clicked, this, &ExperimentEditor::Calculate);
    auto* signOff = new QHBoxLayout;
    m_sign = new QPushButton(report);
    m_sign->setObjectName(QStringLiteral("signButton"));
    m_amend = new QPushButton(report);
    m_amend->setObjectName(QStringLiteral("amendButton"));
    // Amend is enabled only when ShowSignOff makes the editor read-only.
    m_amend->setEnabled(false);
    signOff->addWidget(m_sign);
    signOff->addWidget(m_amend);
    reportLayout->addLayout(signOff);
    connect(m_sign, &QPushButton::clicked, this, &ExperimentEditor::signRequested);
    connect(m_amend, &QPushButton::clicked, this, &ExperimentEditor::amendRequested);
    stack->addWidget(report);
    return column;
}

QWidget* ExperimentEditor::BuildRightPart()
{
    auto* part = new QWidget(this);
    auto* stack = new QVBoxLayout(part);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);

    auto* layoutBox = new QGroupBox(part);
    layoutBox->setObjectName(QStringLiteral("layoutGroup"));
    m_groups.insert(layoutBox->objectName(), layoutBox);
    auto* layoutBoxLayout = new QVBoxLayout(layoutBox);
    layoutBoxLayout->setContentsMargins(8, 4, 8, 8);
    // One PlateGridModel class serves both plates over the same record, once in layout-code mode
    // and once in absorbance mode.
    m_layoutModel = new PlateGridModel(*m_record, PlateGridModel::LayoutCodes, this);
    m_layoutGrid = new LayoutGridView(m_layoutModel, layoutBox);
    layoutBoxLayout->addWidget(m_layoutGrid);

    auto* absorbanceBox = new QGroupBox(part);
    absorbanceBox->setObjectName(QStringLiteral("absorbanceGroup"));
    m_groups.insert(absorbanceBox->objectName(), absorbanceBox);
    auto* absorbanceBoxLayout = new QVBoxLayout(absorbanceBox);
    absorbanceBoxLayout->setContentsMargins(8, 4, 8, 8);
    m_absorbanceModel = new PlateGridModel(*m_record, PlateGridModel::Absorbances, this);
    m_absorbanceGrid = new AbsorbanceGridView(m_absorbanceModel, *m_record, m_services, absorbanceBox);
    // One action serves the grid's menu, the tool button and the shortcut, which works wherever the focus is in the
    // editor.
    QAction* importFile = m_absorbanceGrid->ImportFileAction();
    importFile->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    importFile->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    importFile->setIcon(OpenFolderIcon());
    // Added to the editor itself, so that its shortcut context covers every control in the editor
    // and not just the grid.
    addAction(importFile);
    m_absorbanceImport = new QToolButton(absorbanceBox);
    m_absorbanceImport->setObjectName(QStringLiteral("importAbsorbancesButton"));
    m_absorbanceImport->setDefaultAction(importFile);
    m_absorbanceImport->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_absorbanceImport->setAutoRaise(true);
    // As high as the title line, so that both grids keep the same height.
    m_absorbanceImport->setIconSize(QSize(12, 12));
    m_absorbanceImport->setFixedHeight(absorbanceBox->fontMetrics().height());
    // The placer is owned by the box and moves the button on each resize.
    new TitleCornerPlacer(absorbanceBox, m_absorbanceImport);
    absorbanceBoxLayout->addWidget(m_absorbanceGrid);

    // Equal stretch: the plate layout takes half of the height, the absorbances the rest.
    stack->addWidget(layoutBox, 1);
    stack->addWidget(absorbanceBox, 1);

    // Pressing on the layout grid mirrors its selection on the absorbance grid. Releasing the
    // mouse, or pressing a number key, also numbers the selected wells in the record.
    connect(m_layoutGrid, &LayoutGridView::mousePressed, this, &ExperimentEditor::LayoutPressed);
    connect(m_layoutGrid, &LayoutGridView::mouseReleased, this, &ExperimentEditor::LayoutReleased);
    connect(m_layoutGrid, &LayoutGridView::numberKeyPressed, this, &ExperimentEditor::LayoutReleased);
    connect(m_layoutGrid, &LayoutGridView::clearKeyPressed, this, &ExperimentEditor::ClearLayoutSelection);
    // Touching the absorbance grid mirrors its selection back onto the layout grid.
    connect(m_absorbanceGrid, &AbsorbanceGridView::selectionTouched, this, &ExperimentEditor::AbsorbanceTouched);
    connect(m_absorbanceGrid, &AbsorbanceGridView::readerRequested, this, &ExperimentEditor::readerRequested);
    connect(m_absorbanceGrid, &AbsorbanceGridView::fileImportRequested, this,
            &ExperimentEditor::absorbanceImportRequested);
    connect(m_absorbanceGrid, &AbsorbanceGridView::fileDropped, this, &ExperimentEditor::absorbanceFileDropped);
    connect(m_absorbanceModel, &PlateGridModel::statusMessage, this, &ExperimentEditor::statusMessage);
    return part;
}

// ---------------------------------------------------------------------------------------------------------------
// Record binding

void ExperimentEditor::BindRecord()
{
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        const ExperimentRecord::Field field = it.key();
        // textEdited comes only from the user, never from setText, so ShowText redrawing an edit
        // never writes it back. Each user edit reaches the record through RunCommand.
        connect(it.value(), &QLineEdit::textEdited, this, [this, field](const QString& text) {
            RunCommand(m_services, [&] { m_record->SetText(field, text); });
        });
        // Fills each edit from the record once at binding time.
        ShowText(field);
    }
    connect(m_record, &ExperimentRecord::textChanged, this, &ExperimentEditor::ShowText);
    for (auto it = m_countEdits.cbegin(); it != m_countEdits.cend(); ++it) {
        const ExperimentRecord::CountField field = it.key();
        // Counts go through EnterCount with the text as typed, not through SetText.
        connect(it.value(), &QLineEdit::textEdited, this, [this, field](const QString& text) {
            RunCommand(m_services, [&] { EnterCount(*m_record, field, text); });
        });
        ShowCount(field);
    }
    connect(m_record, &ExperimentRecord::countChanged, this, &ExperimentEditor::ShowCount);

    // Choosing a method applies its preset to the record, and the list is redrawn from
    // methodChanged rather than from the choice itself.
    connect(m_methods, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        RunCommand(m_services, [&] { m_record->ApplyMethodPreset(JudgmentMethod::FromIndex(index)); });
    });
    connect(m_record, &ExperimentRecord::methodChanged, this, &ExperimentEditor::ShowMethod);

    connect(m_additional, &QCheckBox::clicked, this,
            [this](bool on) { RunCommand(m_services, [&] { m_record->SetAdditionalConditionSwitch(on); }); });
    connect(m_record, &ExperimentRecord::additionalSwitchChanged, this, &ExperimentEditor::ShowAdditionalSwitch);

    // dateChanged also fires when ShowDate sets the picker, so a date equal to the record's date
    // is not written back.
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (date == m_record->TestDate().date())
            return;
        // The picker shows the date only; the time of day stays as it was.
        m_record->SetTestDate(QDateTime(date, m_record->TestDate().time()));
    });
    connect(m_record, &ExperimentRecord::testDateChanged, this, &ExperimentEditor::ShowDate);

    // Sets the initial state of the three controls bound above, which have no per-field loop of
    // their own.
    ShowMethod();
    ShowAdditionalSwitch();
    ShowDate();
}

// Sets the text only when it differs, because setText moves the cursor to the end of the edit the
// user may be typing in. A field with no edit in this window is ignored.
void ExperimentEditor::ShowText(ExperimentRecord::Field field)
{
    QLineEdit* edit = m_edits.value(field);
    if (edit && edit->text() != m_record->Text(field))
        edit->setText(m_record->Text(field));
}

// When the record holds no count, the edit is rewritten whenever its text differs from CountText's
// text for no count.
void ExperimentEditor::ShowCount(ExperimentRecord::CountField field)
{
    // A number typed another way ("02") stays as typed: rewriting it would move the cursor under the user's hands.
    QLineEdit* edit = m_countEdits.value(field);
    const std::optional<int> count = m_record->Count(field);
    if (edit && edit->text() != CountText(count) && !(count && ExperimentRecord::ParseInt(edit->text()) == count))
        edit->setText(CountText(count));
}

void ExperimentEditor::ShowDate()
{
    m_date->setDate(m_record->TestDate().date());
}

void ExperimentEditor::ShowMethod()
{
    // The index follows the order of JudgmentMethod::All, in which the list was filled.
    m_methods->setCurrentIndex(m_record->Method().Index());
    // A standard-curve method shows the curve group and hides the threshold formula and the titer
    // row; any other method does the reverse.
    const bool curve = m_record->Method().JudgedBy() == JudgmentMethod::Kind::StandardCurve;
    m_groups.value(QStringLiteral("curveGroup"))->setVisible(curve);
    for (QWidget* unused : std::initializer_list<QWidget*>{
             m_labels.value(QStringLiteral("thresholdFormulaLabel")), m_edits.value(ExperimentRecord::ThresholdFormula),
             m_labels.value(QStringLiteral("titerLabel")), m_edits.value(ExperimentRecord::TiterSlope),
             m_edits.value(ExperimentRecord::TiterIntercept), m_edits.value(ExperimentRecord::TiterGroups)})
        unused->setVisible(!curve);
}

void ExperimentEditor::ShowAdditionalSwitch()
{
    m_additional->setChecked(m_record->AdditionalConditionSwitch());
    // The condition's edit is shown only while the switch is on.
    m_edits.value(ExperimentRecord::AdditionalCondition)->setVisible(m_record->AdditionalConditionSwitch());
}

// Handles three things on watched children. Enabling or disabling a titer edit redraws the titer
// placeholders. Focus entering or leaving the sample count turns the record's keeping of removed
// sample rows on or off. Keys typed into the two sample count edits are filtered. Returning true
// drops a key; every other event goes on to the base class.
bool ExperimentEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && (watched == m_edits.value(ExperimentRecord::TiterSlope) ||
                                                   watched == m_edits.value(ExperimentRecord::TiterIntercept) ||
                                                   watched == m_edits.value(ExperimentRecord::TiterGroups)))
        ShowTiterPlaceholders();
    // A count is typed digit by digit; rows the digits on the way removed come back until the user leaves the field.
    if (watched == m_countEdits.value(ExperimentRecord::SampleCount) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_record->RememberRemovedSampleRows(event->type() == QEvent::FocusIn);
    if (event->type() == QEvent::KeyPress && (watched == m_countEdits.value(ExperimentRecord::SampleCount) ||
                                              watched == m_countEdits.value(ExperimentRecord::SampleRepeats))) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key with no text, such as an arrow, fails the text test below and is never dropped.
        const QString text = key->text();
        // Moving on and leaving pass: the filter is about what a count may contain.
        if (IsNavigationKey(key->key()))
            return false;
        // Select-all passes, so that typing replaces a count instead of adding digits to it.
        if (!text.isEmpty() && !IsCountKey(text.front()) && !key->matches(QKeySequence::SelectAll))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------------
// Grids

void ExperimentEditor::LayoutPressed()
{
    // Keeps the absorbance grid's selection on the same wells while the mouse button is down.
    m_absorbanceGrid->SetSelection(m_layoutGrid->Selection());
}

void ExperimentEditor::LayoutReleased()
{
    // The same mirroring as on press, then the selected wells are numbered in the record.
    const WellRange selection = m_layoutGrid->Selection();
    m_absorbanceGrid->SetSelection(selection);
    NumberWells(*m_record, selection);
}

void ExperimentEditor::ClearLayoutSelection()
{
    const WellRange selection = m_layoutGrid->Selection();
    // The bounds are inclusive: rows 0 to 1 with columns 2 to 4 set six wells to "-".
    for (int row = selection.top; row <= selection.bottom; ++row) {
        for (int col = selection.left; col <= selection.right; ++col)
            m_record->SetLayoutCode(row, col, QStringLiteral("-"));
    }
    // The record is marked changed once, after all the wells have been set.
    m_record->MarkChanged();
}

void ExperimentEditor::AbsorbanceTouched()
{
    m_layoutGrid->SetSelection(m_absorbanceGrid->Selection());
}

// ---------------------------------------------------------------------------------------------------------------
// Commands

void ExperimentEditor::Calculate()
{
    Q_EMIT calculateRequested();
}

void ExperimentEditor::ShowSignOff(const QString& banner, bool readOnly)
{
    m_signOffBanner->setText(banner);
    // The banner shows only for a non-empty text.
    m_signOffBanner->setVisible(!banner.isEmpty());
    m_readOnly = readOnly;
    // Whole groups, so that no edit, paste, drop or menu of theirs reaches the record; the report's group keeps
    // the calculation and the sign-off open.
    for (QGroupBox* group : std::as_const(m_groups)) {
        if (group->objectName() != QLatin1String("reportGroup"))
            group->setEnabled(!readOnly);
    }
    // The import action belongs to the editor and not to a group, so disabling the groups would
    // leave its shortcut working; it is disabled on its own.
    m_absorbanceGrid->ImportFileAction()->setEnabled(!readOnly);
    // Amending is offered only while the editor is read-only.
    m_amend->setEnabled(readOnly);
}

void ExperimentEditor::FocusGrid(PlateGrid grid)
{
    if (grid == PlateGrid::Layout)
        m_layoutGrid->setFocus();
    else
        m_absorbanceGrid->setFocus();
}

void ExperimentEditor::SaveTemplate()
{
    Q_EMIT saveTemplateRequested();
}

void ExperimentEditor::ImportTemplate()
{
    Q_EMIT importTemplateRequested();
}

// ---------------------------------------------------------------------------------------------------------------
// Window events

void ExperimentEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show counts: switching workspace tabs shows the window again without loading anything.
    if (std::exchange(m_shown, true))
        return;
    // std::exchange sets m_shown and returns its old value, so only the first show gets here. The
    // record as loaded by then counts as saved.
    m_record->MarkSaved();
}

void ExperimentEditor::closeEvent(QCloseEvent* event)
{
    // An unmodified record closes at once; otherwise the user is asked inside RunCommand.
    bool mayClose = !m_record->IsModified();
    if (!mayClose) {
        RunCommand(m_services, [&] {
            switch (m_services.AskSaveChanges(Translate(u"你辛辛苦苦填入的数据没有保存，现在保存吗？"))) {
            case SaveChoice::Save:
                // Closing after Save needs a save callback that returns true; with no callback
                // set, or with a failed save, the window stays open.
                mayClose = m_save && m_save();
                break;
            case SaveChoice::DontSave:
                mayClose = true;
                Q_EMIT unsavedWorkDiscarded();
                break;
            case SaveChoice::Cancel:
                // Cancel leaves mayClose false.
                break;
            }
        });
    }
    if (!mayClose) {
        // Ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    event->accept();
    // The window is deleted once the close event has been handled, not while it is being handled.
    deleteLater();
}
