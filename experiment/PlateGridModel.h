#pragma once

#include <QAbstractTableModel>

class ExperimentRecord;

// The 96 wells of the record as an 8 x 12 table (rows A..H, columns 1..12), either the layout codes or the
// absorbances. Follows the record's signals, so values set from code appear in every view. Only absorbances are
// editable; an edit stores the text as typed (the grid normalises it when the user moves on).
class PlateGridModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY(PlateGridModel)

public:
    enum Content { LayoutCodes, Absorbances };

    PlateGridModel(ExperimentRecord& record, Content content, QObject* parent = nullptr);

    Content ContentKind() const { return m_content; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void WellChanged(int row, int col);

    ExperimentRecord& m_record;
    Content m_content;
};
