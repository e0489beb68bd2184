/*
 * Gathers every non-empty text of a widget tree for the language sweep. ShownTexts hands the root
 * and then each descendant that findChildren returns, hidden ones included, to one Collector. For
 * each widget the Collector first sets m_where from that widget's path, then appends labelled
 * texts for each widget kind it recognizes, along with the widget's actions and its item model's
 * headers and cells. HasChinese flags a text holding any character in a fixed high range.
 */
#include "ShownTexts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>

namespace {

// Appends into the caller's vector by reference, so the vector must outlive the Collector. m_where
// is reset for each widget before any text is added.
class Collector
{
public:
    explicit Collector(QVector<ShownText>& texts) : m_texts(texts) {}

    // The type checks are independent ifs, so a widget of several matching kinds contributes under
    // each. Window titles are read only for windows.
    void Widget(const QWidget& widget)
    {
        m_where = Path(widget);
        if (widget.isWindow())
            Add(QStringLiteral("windowTitle"), widget.windowTitle());
        Add(QStringLiteral("toolTip"), widget.toolTip());
        Add(QStringLiteral("statusTip"), widget.statusTip());
        Add(QStringLiteral("whatsThis"), widget.whatsThis());
        if (const auto* label = qobject_cast<const QLabel*>(&widget))
            Add(QStringLiteral("text"), label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
            Add(QStringLiteral("text"), button->text());
        if (const auto* group = qobject_cast<const QGroupBox*>(&widget))
            Add(QStringLiteral("title"), group->title());
        if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
            Add(QStringLiteral("text"), edit->text());
            Add(QStringLiteral("placeholderText"), edit->placeholderText());
        }
        if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&widget)) {
            Add(QStringLiteral("text"), spin->text());
            Add(QStringLiteral("specialValueText"), spin->specialValueText());
        }
        if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
            for (int i = 0; i < combo->count(); ++i) {
                Add(QStringLiteral("item %1").arg(i), combo->itemText(i));
                Add(QStringLiteral("item %1 toolTip").arg(i), combo->itemData(i, Qt::ToolTipRole).toString());
            }
            Add(QStringLiteral("placeholderText"), combo->placeholderText());
        }
        if (const auto* tabs = qobject_cast<const QTabBar*>(&widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                Add(QStringLiteral("tab %1").arg(i), tabs->tabText(i));
                Add(QStringLiteral("tab %1 toolTip").arg(i), tabs->tabToolTip(i));
            }
        }
        if (const auto* view = qobject_cast<const QAbstractItemView*>(&widget))
            Model(view->model());
        if (const auto* edit = qobject_cast<const QPlainTextEdit*>(&widget)) {
            Add(QStringLiteral("plainText"), edit->toPlainText());
            Add(QStringLiteral("placeholderText"), edit->placeholderText());
        }
        if (const auto* edit = qobject_cast<const QTextEdit*>(&widget)) {
            Add(QStringLiteral("plainText"), edit->toPlainText());
            Add(QStringLiteral("placeholderText"), edit->placeholderText());
        }
        // For a menu these actions are its items. An action without an object name yields labels
        // like action "" text.
        for (const QAction* action : widget.actions()) {
            const QString name = QStringLiteral("action \"%1\" ").arg(action->objectName());
            Add(name + QStringLiteral("text"), action->text());
            Add(name + QStringLiteral("toolTip"), action->toolTip());
            Add(name + QStringLiteral("statusTip"), action->statusTip());
        }
    }

private:
    // Walks up to the top-level parent. Named ancestors appear by name; unnamed ones appear by
    // class only if they are the widget itself, a window, or a class whose name does not start
    // with 'Q'. Unnamed Qt internal containers therefore stay out of the path.
    static QString Path(const QWidget& widget)
    {
        QStringList names;
        for (const QWidget* at = &widget; at; at = at->parentWidget()) {
            if (!at->objectName().isEmpty())
                names.prepend(at->objectName());
            else if (at == &widget || at->isWindow() || at->metaObject()->className()[0] != 'Q')
                names.prepend(QString::fromLatin1(at->metaObject()->className()));
        }
        return names.join(u'/') + QStringLiteral(" (%1)").arg(QString::fromLatin1(widget.metaObject()->className()));
    }

    // Empty texts are skipped, so unset tooltips and placeholders never count as found texts.
    void Add(const QString& what, const QString& text)
    {
        if (!text.isEmpty())
            m_texts << ShownText{m_where + u' ' + what, text};
    }

    // Reads only top-level rows with no parent index, in three roles, so one table costs three
    // passes over its headers and cells. A view without a model adds nothing.
    void Model(const QAbstractItemModel* model)
    {
        if (!model)
            return;
        const int roles[] = {Qt::DisplayRole, Qt::ToolTipRole, Qt::StatusTipRole};
        for (int role : roles) {
            for (int column = 0; column < model->columnCount(); ++column)
                Add(QStringLiteral("header %1").arg(column),
                    model->headerData(column, Qt::Horizontal, role).toString());
            for (int row = 0; row < model->rowCount(); ++row) {
                Add(QStringLiteral("row header %1").arg(row), model->headerData(row, Qt::Vertical, role).toString());
                for (int column = 0; column < model->columnCount(); ++column)
                    Add(QStringLiteral("cell %1,%2").arg(row).arg(column),
                        model->data(model->index(row, column), role).toString());
            }
        }
    }

    QVector<ShownText>& m_texts;
    QString m_where;
};

} // namespace

QVector<ShownText> ShownTexts(const QWidget& root)
{
    QVector<ShownText> texts;
    Collector collector(texts);
    collector.Widget(root);
    // findChildren searches recursively, so every descendant is collected after the root, not just
    // direct children.
    for (const QWidget* child : root.findChildren<QWidget*>())
        collector.Widget(*child);
    return texts;
}

bool HasChinese(const QString& text)
{
    for (QChar c : text) {
        // The range is wide: a full-width colon (U+FF1A) falls inside it, while an ASCII ':' does
        // not.
        if (c.unicode() >= 0x2E80 && c.unicode() < 0xFFF0)
            return true;
    }
    return false;
}
