#include "app/HintRouter.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

QString HintText(const QWidget* widget)
{
    if (!widget)
        return QString();
    return widget->statusTip().isEmpty() ? widget->toolTip() : widget->statusTip();
}

HintRouter::HintRouter(QObject* parent) : QObject(parent)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, &HintRouter::Recompute);
    qApp->installEventFilter(this);
}

HintRouter::~HintRouter()
{
    qApp->removeEventFilter(this);
}

void HintRouter::Recompute()
{
    QString hint;
    for (const QWidget* w = m_underMouse; w; w = w->parentWidget()) {
        hint = HintText(w);
        if (!hint.isEmpty())
            break;
    }
    if (hint == m_hint)
        return;
    m_hint = hint;
    Q_EMIT hintChanged(m_hint);
}

bool HintRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && watched == qApp) {
        m_idle.start();
        return QObject::eventFilter(watched, event);
    }
    // Qt enters from the outermost widget inwards and leaves from the innermost outwards; a widget the mouse moves
    // back to from one of its children gets no enter of its own, so a leave hands the mouse to the parent.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            if (event->type() == QEvent::Enter)
                m_underMouse = widget;
            else if (m_underMouse == widget || !m_underMouse)
                m_underMouse = widget->isWindow() ? nullptr : widget->parentWidget();
            m_idle.start();
        }
    }
    return QObject::eventFilter(watched, event);
}
