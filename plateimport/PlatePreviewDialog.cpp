/*
 * Shows the plate an import would write and lets the user pick a sheet, a block and a block to
 * subtract. A sheet choice rereads the contents through m_readSheet and refills the block lists.
 * Any block or reference change recomputes m_chosen through ChooseBlock and redraws the table and
 * summary. m_chosen is reset at each update and cleared when BlockRefusal objects, and the write
 * button is enabled only while it holds a plate. DialogPlatePreview creates the dialog, shows it
 * through the given function, and returns Chosen() only when it was accepted.
 */
#include "plateimport/PlatePreviewDialog.h"

#include "base/NumberFormat.h"
#include "experiment/AbsorbanceEditing.h"
#include "lang/Language.h"
#include "plateimport/PlateImportMessages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

// The widgets are parented to the dialog, which deletes them. m_write is initialised from
// m_buttons, so m_buttons must stay declared before m_write, because members are initialised in
// declaration order.
PlatePreviewDialog::PlatePreviewDialog(const QString& fileName, const PlateFileContents& contents,
                                       PlatePreview::SheetReader readSheet, QWidget* parent)
    : QDialog(parent), m_fileName(fileName), m_contents(contents), m_readSheet(std::move(readSheet)),
      m_sheets(new QComboBox(this)), m_blocks(new QComboBox(this)), m_references(new QComboBox(this)),
      m_sheetLabel(new QLabel(Translate(u"工作表："), this)), m_referenceLabel(new QLabel(Translate(u"减去："), this)),
      m_table(new QTableWidget(PlateReading::kRows, PlateReading::kCols, this)), m_summary(new QLabel(this)),
      m_buttons(new QDialogButtonBox(this)),
      m_write(m_buttons->addButton(Translate(u"写入吸光度表格"), QDialogButtonBox::AcceptRole))
{
    setObjectName(QStringLiteral("PlatePreviewDialog"));
    setWindowTitle(Translate(u"导入吸光度") + QStringLiteral(" – ") + fileName);

    auto* choices = new QHBoxLayout;
    choices->addWidget(m_sheetLabel);
    choices->addWidget(m_sheets, 1);
    choices->addWidget(new QLabel(Translate(u"数据块："), this));
    choices->addWidget(m_blocks, 2);
    choices->addWidget(m_referenceLabel);
    choices->addWidget(m_references, 2);

    QStringList columns;
    for (int col = 1; col <= PlateReading::kCols; ++col)
        columns << QString::number(col);
    m_table->setHorizontalHeaderLabels(columns);
    m_table->setVerticalHeaderLabels({"A", "B", "C", "D", "E", "F", "G", "H"});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setMinimumSize(780, 270);
    m_summary->setWordWrap(true);

    m_buttons->addButton(Translate(u"取消"), QDialogButtonBox::RejectRole);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_summary);
    layout->addWidget(m_buttons);

    m_sheets->addItems(m_contents.sheets);
    // indexOf gives -1 when the current sheet is not in the list, and setCurrentIndex(-1) then
    // leaves the box without a selection.
    m_sheets->setCurrentIndex(static_cast<int>(m_contents.sheets.indexOf(m_contents.sheet)));
    const bool severalSheets = m_contents.sheets.size() > 1;
    m_sheetLabel->setVisible(severalSheets);
    m_sheets->setVisible(severalSheets);
    // activated fires only on a choice made by the user, so the setCurrentIndex above does not
    // reread the sheet.
    connect(m_sheets, qOverload<int>(&QComboBox::activated), this, &PlatePreviewDialog::SheetChosen);
    connect(m_blocks, qOverload<int>(&QComboBox::currentIndexChanged), this, &PlatePreviewDialog::UpdatePreview);
    connect(m_references, qOverload<int>(&QComboBox::currentIndexChanged), this, &PlatePreviewDialog::UpdatePreview);
    // Called last so the first preview sees filled lists and connected signals.
    FillBlockLists();
}

// Does nothing for an out-of-range index or when no sheet reader was given.
void PlatePreviewDialog::SheetChosen(int index)
{
    if (index < 0 || index >= m_contents.sheets.size() || !m_readSheet)
        return;
    PlateFileContents contents = m_readSheet(m_contents.sheets[index]);
    // A sheet that cannot be read keeps the sheet list of the workbook.
    contents.sheets = m_contents.sheets;
    // The chosen name is set here whatever the reader returned, so the sheet box stays consistent
    // with m_contents.sheet.
    contents.sheet = m_contents.sheets[index];
    m_contents = contents;
    FillBlockLists();
}

void PlatePreviewDialog::FillBlockLists()
{
    {
        // The blockers stop clear and addItem from calling UpdatePreview once per change. They go
        // out of scope before the single UpdatePreview call below.
        const QSignalBlocker blockBlocks(m_blocks);
        const QSignalBlocker blockReferences(m_references);
        m_blocks->clear();
        m_references->clear();
        // The reference list starts with "(nothing)", so reference entry i + 1 stands for block i.
        m_references->addItem(Translate(u"（不减）"));
        for (int i = 0; i < m_contents.plates.size(); ++i) {
            const QString label = BlockLabel(m_contents.plates[i], i);
            m_blocks->addItem(label);
            m_references->addItem(label);
        }
    }
    // With a single block there is nothing to subtract, so the reference box and its label are
    // hidden.
    const bool severalBlocks = m_contents.plates.size() > 1;
    m_referenceLabel->setVisible(severalBlocks);
    m_references->setVisible(severalBlocks);
    UpdatePreview();
}

void PlatePreviewDialog::UpdatePreview()
{
    m_chosen.reset();
    if (!m_contents.ok()) {
        ShowPlate(nullptr);
        m_summary->setText(PlateProblemMessage(m_contents, m_fileName));
    } else {
        BlockChoice choice;
        choice.first = m_blocks->currentIndex();
        // Subtracting 1 turns "(nothing)" into -1; reference entry 3 becomes block 2.
        choice.second = m_references->currentIndex() - 1;
        m_chosen = ChooseBlock(m_contents.plates, choice);
        ShowPlate(m_chosen ? &*m_chosen : nullptr);
        QStringList lines;
        // A block that holds no absorbances is shown but cannot be written.
        const QString refusal = m_chosen ? BlockRefusal(*m_chosen) : QString();
        if (!refusal.isEmpty()) {
            lines << refusal;
            // The refused plate is still drawn above, but clearing m_chosen disables writing.
            m_chosen.reset();
        } else if (m_chosen) {
            lines << CorrectedBlockNote(*m_chosen);
            // Drops the empty note that CorrectedBlockNote gives for uncorrected absorbances.
            lines.removeAll(QString());
        }
        if (m_chosen)
            lines << Translate(
                         u"%1 个孔有值，%2 个孔饱和（OVER），%3 个孔没有读数（%4），%5 个孔文件中没有（保持原值）。")
                         .arg(m_chosen->CountOf(PlateWell::State::Value))
                         .arg(m_chosen->CountOf(PlateWell::State::Overflow))
                         .arg(m_chosen->CountOf(PlateWell::State::Failed))
                         .arg(NoReadingMark())
                         .arg(m_chosen->CountOf(PlateWell::State::Missing));
        // Unread-table warnings are added even when the block is refused or no plate was chosen.
        lines << PlateFileWarnings(m_contents);
        m_summary->setText(lines.join(u'\n'));
    }
    m_write->setEnabled(m_chosen.has_value());
}

// Creates fresh items on every call; setItem takes ownership and deletes the item it replaces. A
// null plate draws each cell from a default-constructed PlateWell.
void PlatePreviewDialog::ShowPlate(const PlateReading* plate)
{
    for (int row = 0; row < PlateReading::kRows; ++row) {
        for (int col = 0; col < PlateReading::kCols; ++col) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            const PlateWell well = plate ? plate->At(row, col) : PlateWell{};
            switch (well.state) {
            case PlateWell::State::Value:
                item->setText(FormatFixed(well.od, 4));
                break;
            case PlateWell::State::Overflow:
                item->setText(SaturationMark());
                item->setForeground(QColor(192, 0, 0));
                break;
            case PlateWell::State::Failed:
                item->setText(NoReadingMark());
                item->setForeground(QColor(192, 0, 0));
                break;
            case PlateWell::State::Missing:
                // Missing wells get no text, only a grey background, since they keep their present
                // values.
                item->setBackground(QColor(230, 230, 230));
                break;
            }
            m_table->setItem(row, col, item);
        }
    }
}

DialogPlatePreview::DialogPlatePreview(QWidget* parent, std::function<void(QDialog&)> showModal)
    : m_parent(parent), m_showModal(std::move(showModal))
{}

// The dialog lives on the stack, so the chosen plate is returned as a copy before the dialog is
// destroyed. Any result other than Accepted gives nothing.
std::optional<PlateReading> DialogPlatePreview::Choose(const QString& fileName, const PlateFileContents& contents,
                                                       const SheetReader& readSheet)
{
    PlatePreviewDialog dialog(fileName, contents, readSheet, m_parent);
    m_showModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Chosen();
}
