#include "app/CommandPanel.h"

#include "app/PressAnimation.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor kPanelColour(31, 87, 156);
} // namespace

CommandPanel::CommandPanel(const QString& objectName, QWidget* parent)
    : QWidget(parent), m_icon(new QLabel(this)), m_label(new QLabel(this))
{
    setObjectName(objectName);
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    m_icon->setScaledContents(true);
    QPalette labelPalette = m_label->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(labelPalette);
    for (QLabel* child : {m_icon, m_label})
        child->installEventFilter(this);
}

void CommandPanel::SetOpaque(bool opaque)
{
    if (m_opaque == opaque)
        return;
    m_opaque = opaque;
    update();
}

bool CommandPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The icon and label light their panel up when the mouse comes onto them; leaving a child for the panel keeps
    // the light on, leaving the panel itself (leaveEvent) turns it off.
    if (event->type() == QEvent::Enter)
        SetOpaque(true);
    else if (event->type() == QEvent::MouseButtonPress && watched == m_label)
        StartPressAnimation(m_label);
    return QWidget::eventFilter(watched, event);
}

void CommandPanel::enterEvent(QEnterEvent* event)
{
    SetOpaque(true);
    QWidget::enterEvent(event);
}

void CommandPanel::leaveEvent(QEvent* event)
{
    SetOpaque(false);
    QWidget::leaveEvent(event);
}

void CommandPanel::mousePressEvent(QMouseEvent* event)
{
    // Presses on the icon and label arrive here as well: labels pass mouse presses on to their parent.
    m_pressed = true;
    event->accept();
}

void CommandPanel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        Q_EMIT clicked();
}

void CommandPanel::paintEvent(QPaintEvent*)
{
    if (!m_opaque)
        return;
    QPainter p(this);
    p.fillRect(rect(), kPanelColour);
}
