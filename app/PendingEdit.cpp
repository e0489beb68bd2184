#include "app/PendingEdit.h"

#include "base/UiServices.h"
#include "lang/Language.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QMetaProperty>

namespace {

struct OpenEditor
{
    QAbstractItemView* view = nullptr;
    QWidget* editor = nullptr;
    QModelIndex index;
};

// The editor holding the focus: a child of an item view's viewport that the view keeps for its current cell.
OpenEditor FindOpenEditor()
{
    for (QWidget* widget = QApplication::focusWidget(); widget && widget->parentWidget();
         widget = widget->parentWidget()) {
        QWidget* viewport = widget->parentWidget();
        auto* view = qobject_cast<QAbstractItemView*>(viewport->parentWidget());
        if (!view || view->viewport() != viewport)
            continue;
        const QModelIndex index = view->currentIndex();
        if (index.isValid() && view->indexWidget(index) == widget)
            return {view, widget, index};
    }
    return {};
}

} // namespace

bool CommitPendingEdit(UiServices& services)
{
    const OpenEditor open = FindOpenEditor();
    if (!open.editor)
        return true;
    // What the view's own commit would store (the editor's user property), here with the model's answer.
    const QByteArray property = open.editor->metaObject()->userProperty().name();
    const QVariant typed = open.editor->property(property.constData());
    QAbstractItemModel* model = open.view->model();
    // Nothing new typed: also the case while the view's own commit of this editor is still under way (a model that
    // runs a command as it takes the value), which must not be committed a second time.
    if (typed == model->data(open.index, Qt::EditRole))
        return true;
    if (!model->setData(open.index, typed, Qt::EditRole)) {
        services.ShowMessage(
            Translate(u"输入的“%1”未被接受，命令没有执行。请改正该单元格，或按 Esc 撤销输入。").arg(typed.toString()));
        open.editor->setFocus();
        return false;
    }
    Q_EMIT open.view->itemDelegateForIndex(open.index)->closeEditor(open.editor, QAbstractItemDelegate::NoHint);
    return true;
}
