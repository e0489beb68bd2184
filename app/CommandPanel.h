#pragma once

#include <QWidget>

class QLabel;

// One of the main window's command buttons: a 65 x 65 panel with an icon and a label. At rest it is transparent
// (the banner shows through); while the mouse is over the panel, its icon or its label it is filled with its own
// colour. A click (button release) on any of the three emits clicked; a press on the label runs the press animation.
// The panel carries the hint; icon and label have none, so they show the panel's.
class CommandPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(CommandPanel)

public:
    static constexpr int kSize = 65;

    CommandPanel(const QString& objectName, QWidget* parent);

    QLabel* Icon() const { return m_icon; }
    QLabel* Label() const { return m_label; }

    bool IsOpaque() const { return m_opaque; }
    void SetOpaque(bool opaque);

Q_SIGNALS:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_icon;
    QLabel* m_label;
    bool m_opaque = false;
    bool m_pressed = false;
};
