/*
 * Builds the calculate button as a fixed 218×41 frame painted in the palette's highlight colour,
 * with an icon label and a caption label placed by hand inside it. The panel recognises the click
 * itself: it accepts the press and emits clicked() on a left release inside its rectangle. Presses
 * on the labels are seen first by the event filter, which nudges the pressed label. Keyboard
 * activation nudges the caption and emits at once. Focus changes only trigger a repaint, and
 * paintEvent adds the dotted focus frame.
 */
#include "experiment/CalculateButton.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int kWidth = 218;
constexpr int kHeight = 41;
constexpr int kIconSize = 32;

} // namespace

CalculateButton::CalculateButton(QWidget* parent) : QFrame(parent), m_icon(new QLabel(this)), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("calculateButton"));
    m_icon->setObjectName(QStringLiteral("calculateIcon"));
    m_label->setObjectName(QStringLiteral("calculateCaption"));
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    m_icon->setPixmap(CalculatorPixmap(kIconSize, devicePixelRatioF()));
    // Centres the icon vertically: (41 - 32) / 2 = 4 px from the top, 10 px from the left edge.
    m_icon->setGeometry(10, (kHeight - kIconSize) / 2, kIconSize, kIconSize);
    // The caption starts at x 48, clear of the icon's right edge at 42, and spans the full height
    // so AlignVCenter centres its text.
    m_label->setGeometry(48, 0, kWidth - 50, kHeight);
    m_label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    QPalette labelPalette = m_label->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(labelPalette);
    m_icon->installEventFilter(this);
    m_label->installEventFilter(this);
    // Gives the panel its unhovered highlight background before it is first shown.
    SetHovered(false);
}

void CalculateButton::SetCaption(const QString& text)
{
    m_label->setText(text);
}

void CalculateButton::SetHovered(bool hovered)
{
    m_hovered = hovered;
    // Highlight is read afresh each time and only Window is overwritten, so the base colour is
    // never taken from an already lightened panel; lighter(125) gives 125 % brightness.
    const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);
    QPalette panel = palette();
    panel.setColor(QPalette::Window, hovered ? highlight.lighter(125) : highlight);
    setPalette(panel);
}

void CalculateButton::enterEvent(QEnterEvent* event)
{
    SetHovered(true);
    QFrame::enterEvent(event);
}

void CalculateButton::leaveEvent(QEvent* event)
{
    SetHovered(false);
    QFrame::leaveEvent(event);
}

void CalculateButton::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps it on this widget, so the matching release comes here rather than
    // going to the parent.
    event->accept();
}

void CalculateButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the panel cancels the click, since the release comes here even after the
    // pointer has moved away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void CalculateButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only bare keys, or keypad Enter with its KeypadModifier, activate; Ctrl+Return and the
        // like fall through to QFrame.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            event->accept();
            Press(m_label);
            Q_EMIT clicked();
            return;
        }
        break;
    default:
        break;
    }
    QFrame::keyPressEvent(event);
}

void CalculateButton::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    update();
}

void CalculateButton::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    update();
}

void CalculateButton::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // The frame is drawn only while focused; the focus handlers call update() so this runs on each
    // change.
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    // Leaves an equal 3 px margin on every side once the 1 px pen's extra pixel on the right and
    // bottom is counted.
    painter.drawRect(rect().adjusted(3, 3, -4, -4));
}

bool CalculateButton::eventFilter(QObject* watched, QEvent* event)
{
    auto* control = qobject_cast<QWidget*>(watched);
    // Any press on a watched label nudges it; the filter never consumes the event, so the press
    // still goes on as usual.
    if (control && event->type() == QEvent::MouseButtonPress)
        Press(control);
    // Icon and caption leave their mouse events to the panel, which turns them into the click.
    return QFrame::eventFilter(watched, event);
}

void CalculateButton::Press(QWidget* control)
{
    control->move(control->pos() + QPoint(2, 2));
    // The QPointer lets the delayed move skip a label deleted within the 50 ms; the timer's
    // context object also drops the call if the button goes first.
    QPointer<QWidget> guard(control);
    QTimer::singleShot(50, this, [guard] {
        if (guard)
            guard->move(guard->pos() - QPoint(2, 2));
    });
}

QPixmap CalculateButton::CalculatorPixmap(int size, qreal devicePixelRatio)
{
    // The pixmap is sized in device pixels (32 at ratio 2 gives 64×64) while painting stays in
    // logical units.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing uses a 32-unit design grid, and scaling by size / 32 maps it onto any requested
    // size, for example 0.5 for 16.
    const qreal unit = size / 32.0;
    painter.scale(unit, unit);

    // Body: a white calculator with a dark display and a grid of keys; the "=" key in orange.
    QPainterPath body;
    body.addRoundedRect(QRectF(5, 1.5, 22, 29), 3.5, 3.5);
    painter.fillPath(body, Qt::white);
    painter.fillRect(QRectF(8, 4.5, 16, 6.5), QColor(38, 64, 96));
    painter.setPen(QPen(QColor(120, 230, 140), 1.2));
    painter.drawLine(QPointF(15, 8), QPointF(22, 8));
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            // The bottom-right key of the 4 × 3 grid, keys spaced 5.8 apart horizontally and 4.4
            // vertically.
            const bool equals = row == 3 && col == 2;
            painter.setBrush(equals ? QColor(245, 140, 40) : QColor(90, 110, 135));
            painter.drawRoundedRect(QRectF(8 + col * 5.8, 13 + row * 4.4, 4.4, 3.2), 0.8, 0.8);
        }
    }
    return pixmap;
}
