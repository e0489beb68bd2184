/*
 * Builds the standard-curve settings panel and keeps its model list, weighting list and
 * concentration table in step with the ExperimentRecord in both directions. The user's choices in
 * the lists, and edits or pastes in the table, go into the record through RunCommand. The record's
 * textChanged and countChanged signals redraw the lists and the table. The line edits are only
 * made and registered here, and ExperimentEditor binds them through Edits and CountEdits. The
 * m_showing flag tells a refill from the record apart from the user's typing, so that a refill
 * never writes back.
 */
#include "experiment/CurveSettingsPanel.h"

#include "base/CommandRunner.h"
#include "base/UiServices.h"
#include "experiment/AbsorbanceEditing.h"
#include "experiment/CurveModel.h"
#include "lang/Language.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>

namespace {

// These orders matter: the first entry of each must be the value an empty setting reads as
// (FourParameter and None in CurveSettings), because SelectKey shows an empty text as item 0.
const CurveModel kModels[] = {CurveModel::FourParameter, CurveModel::FiveParameter, CurveModel::Linear,
                              CurveModel::SemiLog,       CurveModel::LogLog,        CurveModel::PointToPoint};
const CurveWeighting kWeightings[] = {CurveWeighting::None, CurveWeighting::InverseResponse,
                                      CurveWeighting::InverseSquared};

// Selects the item whose key is the text; an empty text is the first item (the default), an unknown one none.
void SelectKey(QComboBox* list, const QString& text, const QString& key)
{
    // findData gives -1 for a key that no item holds, and index -1 clears the selection. So a text
    // that does not read shows as no choice rather than as the default.
    list->setCurrentIndex(text.trimmed().isEmpty() ? 0 : list->findData(key));
}

} // namespace

CurveSettingsPanel::CurveSettingsPanel(ExperimentRecord& record, UiServices& services, QWidget* parent)
    : QWidget(parent), m_record(record), m_services(services)
{
    setObjectName(QStringLiteral("curveSettings"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    grid->addWidget(AddLabel("standardsLabel"), 0, 0);
    auto* counts = new QHBoxLayout();
    counts->setSpacing(4);
    // These edits are only made and registered here; the editor connects them to the record along
    // with its own edits.
    counts->addWidget(AddEdit(ExperimentRecord::StandardCount, "standardCountEdit", 32));
    counts->addWidget(new QLabel(QStringLiteral("×"), this));
    counts->addWidget(AddEdit(ExperimentRecord::StandardRepeats, "standardRepeatsEdit", 32));
    counts->addStretch(1);
    counts->addWidget(AddLabel("concentrationUnitLabel"));
    counts->addWidget(AddEdit(ExperimentRecord::ConcentrationUnit, "concentrationUnitEdit", 60));
    grid->addLayout(counts, 0, 1);

    // The model, its weights and the least R^2 share a row: the box is narrow.
    grid->addWidget(AddLabel("curveModelLabel"), 1, 0);
    auto* fit = new QHBoxLayout();
    fit->setSpacing(4);
    // Each item carries its key as data, and the activated handlers write that key into the
    // record, not the shown name.
    m_models = new QComboBox(this);
    m_models->setObjectName(QStringLiteral("curveModelList"));
    for (CurveModel model : kModels)
        m_models->addItem(CurveModelName(model), CurveModelKey(model));
    m_models->setFixedWidth(84);
    m_weightings = new QComboBox(this);
    m_weightings->setObjectName(QStringLiteral("curveWeightingList"));
    for (CurveWeighting weighting : kWeightings)
        m_weightings->addItem(QString(), CurveWeightingKey(weighting));
    m_weightings->setFixedWidth(72);
    fit->addWidget(m_models);
    fit->addWidget(m_weightings);
    fit->addStretch(1);
    fit->addWidget(new QLabel(QStringLiteral("R²≥"), this));
    fit->addWidget(AddEdit(ExperimentRecord::CurveMinR2, "curveMinR2Edit", 40));
    grid->addLayout(fit, 1, 1);
    // Empty texts read as these defaults.
    m_countEdits.value(ExperimentRecord::StandardRepeats)->setPlaceholderText(QStringLiteral("2"));
    // 0.98 is CurveSettings::kDefaultMinimumR2; the two change together.
    m_edits.value(ExperimentRecord::CurveMinR2)->setPlaceholderText(QStringLiteral("0.98"));

    // One row, a column per level; the row needs no caption of its own.
    m_concentrations = new QTableWidget(1, 0, this);
    m_concentrations->setObjectName(QStringLiteral("standardConcentrationTable"));
    m_concentrations->verticalHeader()->hide();
    m_concentrations->verticalHeader()->setDefaultSectionSize(22);
    // The levels share the width, so that eight of them (a common series) show without scrolling.
    m_concentrations->horizontalHeader()->setMinimumSectionSize(30);
    m_concentrations->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_concentrations->setFixedHeight(58);
    grid->addWidget(m_concentrations, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    // activated fires only on the user's choice and not on setCurrentIndex, so ShowModel and
    // ShowWeighting never write back into the record.
    connect(m_models, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        RunCommand(m_services,
                   [&] { m_record.SetText(ExperimentRecord::CurveModel, m_models->itemData(index).toString()); });
    });
    connect(m_weightings, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        RunCommand(m_services, [&] {
            m_record.SetText(ExperimentRecord::CurveWeighting, m_weightings->itemData(index).toString());
        });
    });
    // itemChanged also fires for the cells that ShowConcentrations sets; ConcentrationEdited
    // ignores those through m_showing.
    connect(m_concentrations, &QTableWidget::itemChanged, this, &CurveSettingsPanel::ConcentrationEdited);
    // The filter sees Ctrl+V before the table's own key handling does.
    m_concentrations->installEventFilter(this);
    connect(&m_record, &ExperimentRecord::textChanged, this, &CurveSettingsPanel::FieldChanged);
    connect(&m_record, &ExperimentRecord::countChanged, this, [this](ExperimentRecord::CountField field) {
        if (field == ExperimentRecord::StandardCount)
            ShowConcentrations();
    });

    ShowModel();
    ShowWeighting();
    ShowConcentrations();
    Retranslate();
}

QLineEdit* CurveSettingsPanel::AddEdit(ExperimentRecord::Field field, const char* name, int width)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(width);
    m_edits.insert(field, edit);
    return edit;
}

QLineEdit* CurveSettingsPanel::AddEdit(ExperimentRecord::CountField field, const char* name, int width)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(width);
    m_countEdits.insert(field, edit);
    return edit;
}

// Retranslate looks labels up by object name and uses the result unchecked, so every name in its
// table must have been added here.
QLabel* CurveSettingsPanel::AddLabel(const char* name)
{
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    m_labels.insert(label->objectName(), label);
    return label;
}

void CurveSettingsPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QWidget::changeEvent(event);
}

void CurveSettingsPanel::Retranslate()
{
    const std::pair<const char*, const char16_t*> labels[] = {
        {"standardsLabel", u"标准品："},
        {"concentrationUnitLabel", u"单位："},
        {"curveModelLabel", u"曲线模型："},
    };
    for (const auto& [name, text] : labels)
        m_labels.value(QString::fromLatin1(name))->setText(Translate(text));
    // The weights read the same in both languages, and briefly: w is the weight of a well with OD y.
    m_weightings->setItemText(0, QStringLiteral("w = 1"));
    m_weightings->setItemText(1, QStringLiteral("w = 1/y"));
    m_weightings->setItemText(2, QStringLiteral("w = 1/y²"));

    const std::pair<QWidget*, const char16_t*> hints[] = {
        {m_countEdits.value(ExperimentRecord::StandardCount), u"标准品浓度水平数，板上编号为STD1、STD2…"},
        {m_countEdits.value(ExperimentRecord::StandardRepeats), u"每个浓度水平的孔数，默认2"},
        {m_edits.value(ExperimentRecord::ConcentrationUnit), u"浓度单位，如 ng/mL"},
        {m_models, u"标准曲线模型：夹心法常用4PL，竞争法的曲线随浓度下降，同样可用4PL"},
        {m_weightings, u"按各孔OD y加权：不加权（w = 1）、1/y 或 1/y²"},
        {m_edits.value(ExperimentRecord::CurveMinR2), u"曲线的R²低于此值时实验不成立，默认0.98"},
        {m_concentrations, u"各浓度水平的标准品浓度，自STD1起逐级递增，如 0、0.5、1、2.5、5、10、25、50"},
    };
    for (const auto& [control, text] : hints)
        control->setStatusTip(Translate(text));
}

// Only the three fields this panel shows cause a redraw; the editor redraws the line edits'
// fields.
void CurveSettingsPanel::FieldChanged(ExperimentRecord::Field field)
{
    if (field == ExperimentRecord::CurveModel)
        ShowModel();
    else if (field == ExperimentRecord::CurveWeighting)
        ShowWeighting();
    else if (field == ExperimentRecord::StandardConcentrations)
        ShowConcentrations();
}

void CurveSettingsPanel::ShowModel()
{
    const EnteredValue<CurveModel>& model = m_record.Curve().Model();
    SelectKey(m_models, model.text, model.value ? CurveModelKey(*model.value) : QString());
}

void CurveSettingsPanel::ShowWeighting()
{
    const EnteredValue<CurveWeighting>& weighting = m_record.Curve().Weighting();
    SelectKey(m_weightings, weighting.text, weighting.value ? CurveWeightingKey(*weighting.value) : QString());
}

// Rebuilds the table to one column per standard level, each showing that level's stored text. The
// count is clamped to 0..kWells, so a missing count gives no columns. Levels past the stored list
// show empty, because QVector::value returns a default EnteredValue when out of range. Example: a
// count of 3 with the stored list 0;1 gives STD1 0, STD2 1 and an empty STD3.
void CurveSettingsPanel::ShowConcentrations()
{
    // Held for the whole refill, so that the cell changes below are not taken for the user's
    // edits.
    m_showing = true;
    const int levels =
        std::clamp(m_record.Count(ExperimentRecord::StandardCount).value_or(0), 0, ExperimentRecord::kWells);
    const QVector<EnteredValue<double>>& values = m_record.Curve().Concentrations();
    m_concentrations->setColumnCount(levels);
    QStringList heads;
    for (int level = 0; level < levels; ++level) {
        heads << ExperimentRecord::StandardCode(level + 1);
        // Cells are updated in place: this runs while a cell's own edit is being committed.
        const QString value = values.value(level).text.trimmed();
        if (QTableWidgetItem* cell = m_concentrations->item(0, level)) {
            if (cell->text() != value)
                cell->setText(value);
        } else {
            m_concentrations->setItem(0, level, new QTableWidgetItem(value));
        }
    }
    m_concentrations->setHorizontalHeaderLabels(heads);
    m_showing = false;
}

// Checks only the edited cell. A text that does not read, or reads below 0, is refused with a
// message, and the refill puts the record's text back. Otherwise every column is read again (an
// absent item reads as empty), and the whole list replaces the record's concentrations in one
// command.
void CurveSettingsPanel::ConcentrationEdited(QTableWidgetItem* item)
{
    if (m_showing)
        return;
    const EnteredValue<double> typed = CurveSettings::ReadConcentration(item->text().trimmed());
    if (typed.IsInvalid() || typed.value.value_or(0) < 0) {
        m_services.ShowMessage(Translate(u"标准品浓度须为不小于0的数字：“%1”").arg(typed.text));
        ShowConcentrations();
        return;
    }
    QVector<EnteredValue<double>> values;
    for (int level = 0; level < m_concentrations->columnCount(); ++level) {
        const QTableWidgetItem* cell = m_concentrations->item(0, level);
        values << CurveSettings::ReadConcentration(cell ? cell->text().trimmed() : QString());
    }
    // A copy of the current settings, so that the model, weighting, unit and R² keep their values
    // and only the concentrations change.
    CurveSettings settings = m_record.Curve();
    settings.SetConcentrations(values);
    RunCommand(m_services, [&] { m_record.SetCurve(settings); });
}

// Returning true consumes the paste key, so the table never handles it itself.
bool CurveSettingsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_concentrations && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        PasteConcentrations();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Each clipboard line's cells are taken in order, so a spreadsheet row (one line) and a column
// (one-cell lines) both become one flat list. Example: with 8 levels, three values pasted from
// column 5 fill STD6 to STD8. From column 6 the same paste is refused, because only 2 levels
// remain.
void CurveSettingsPanel::PasteConcentrations()
{
    QStringList pasted;
    for (const QStringList& line : SplitPasteText(m_services.ClipboardText()))
        pasted << line;
    // With no current cell, currentColumn is -1 and the paste starts at the first level.
    const int first = std::max(m_concentrations->currentColumn(), 0);
    const int levels = m_concentrations->columnCount();
    if (pasted.isEmpty())
        return;
    if (first + pasted.size() > levels) {
        m_services.ShowMessage(Translate(u"粘贴了%1个浓度，自%2起只有%3个浓度水平，未粘贴。")
                                   .arg(pasted.size())
                                   .arg(ExperimentRecord::StandardCode(first + 1))
                                   .arg(levels - first));
        return;
    }
    QVector<EnteredValue<double>> values = m_record.Curve().Concentrations();
    // Resized to the column count, so that a record holding fewer concentrations than levels can
    // still take a value at any level.
    values.resize(levels);
    for (qsizetype i = 0; i < pasted.size(); ++i) {
        const EnteredValue<double> typed = CurveSettings::ReadConcentration(pasted.at(i).trimmed());
        if (typed.IsInvalid() || typed.value.value_or(0) < 0) {
            m_services.ShowMessage(Translate(u"标准品浓度须为不小于0的数字：“%1”").arg(typed.text));
            return;
        }
        // The record is written only after every value has been read; an early return leaves it
        // untouched.
        values[first + i] = typed;
    }
    CurveSettings settings = m_record.Curve();
    settings.SetConcentrations(values);
    RunCommand(m_services, [&] { m_record.SetCurve(settings); });
}
