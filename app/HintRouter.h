#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// A widget's hint: its status tip, or its tool tip when it has no status tip.
QString HintText(const QWidget* widget);

// The application's current hint: the hint of the widget under the mouse or, when that has none, of its nearest
// ancestor that has one; empty when no widget up the chain has a hint. It is recomputed once the event queue is
// idle after the mouse entered or left a widget or the language changed (the windows have re-labelled their hints
// by then), and hintChanged is emitted only when the value differs.
// While one exists it watches every widget of the application.
class HintRouter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(HintRouter)

public:
    explicit HintRouter(QObject* parent = nullptr);
    ~HintRouter() override;

    const QString& Hint() const { return m_hint; }
    // The widget the mouse is over, as far as enter and leave events tell.
    QWidget* WidgetUnderMouse() const { return m_underMouse; }

    // Recomputes now, e.g. after hints were re-labelled while the mouse stays put.
    void Recompute();

Q_SIGNALS:
    void hintChanged(const QString& hint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_underMouse;
    QString m_hint;
    QTimer m_idle;
};
