#pragma once

#include <QAbstractTableModel>
#include <QColor>

class ExperimentRecord;

// The 96 wells of the record as an 8 x 12 table (rows A..H, columns 1..12), either the layout codes or the
// absorbances. Follows the record's signals, so values set from code appear in every view. Only absorbances are
// editable: a typed value is stored in "0.0000" form, a text that is not a number is refused (the well keeps its
// value) with a status message that says why. Absorbances outside a reader's range carry a warning colour and hint.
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

    // The colours of a well whose absorbance is outside a reader's range.
    static QColor WarningText();
    static QColor WarningBackground();

Q_SIGNALS:
    // A line for the status bar about the value just typed.
    void statusMessage(const QString& text);

private:
    void WellChanged(int row, int col);
    QString OutOfRangeHint() const;

    ExperimentRecord& m_record;
    Content m_content;
};
