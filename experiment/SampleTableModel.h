#pragma once

#include <QAbstractTableModel>

class ExperimentRecord;

// The record's sample table with its four columns (sample ID, remarks, replicates, dilution) and translated header
// texts. The ID column is read-only; edits of the others go through the record, which refuses a dilution that is not
// a number above 0. The dilution column matters to the standard-curve method only; views hide it otherwise. An ASCII
// comma in a remark becomes the full-width "，", since commas separate the values of a saved experiment. The headers
// follow a language switch through the QEvent::LanguageChange that the window owning the model passes down to its
// children.
class SampleTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY(SampleTableModel)

public:
    explicit SampleTableModel(ExperimentRecord& record, QObject* parent = nullptr);

    // Why a sample ID cannot be typed (the program numbers the samples), and where the animal or tube ID goes.
    static QString SampleIdNote();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Cells copied from a spreadsheet (TAB between cells, a line per row), pasted from `start` down the rows and
    // across `columns` (the columns as shown, start's among them). Every cell is read before any changes: a block
    // that runs past the table or starts in the sample IDs, or a replicate count or dilution that does not read, is
    // refused with a message and changes nothing. Returns whether the block was taken.
    bool Paste(const QModelIndex& start, const QString& text, const QVector<int>& columns);

protected:
    bool event(QEvent* event) override;

private:
    static constexpr int kColumns = 4;

    void TableChanged();
    // The message for a pasted cell the column cannot take; empty when it takes it.
    static QString PastedCellError(int column, const QString& text);

    ExperimentRecord& m_record;
    int m_rows = 0;
};
