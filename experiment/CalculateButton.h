#pragma once

#include <QFrame>

class QLabel;

// The flat calculate button: a highlight-coloured panel holding a calculator icon and a white
// caption. Hovering the panel, its icon or its caption colours the panel lighter; pressing the icon or the
// caption moves it 2 px right and down for 50 ms. A click anywhere on it emits clicked(), and so do Space, Return
// and Enter while it has the keyboard focus (shown by a dotted frame inside it).
class CalculateButton final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY(CalculateButton)

public:
    explicit CalculateButton(QWidget* parent);

    void SetCaption(const QString& text);
    QLabel* Caption() const { return m_label; }
    QLabel* Icon() const { return m_icon; }
    bool Hovered() const { return m_hovered; }

    // The calculator picture at the given size, drawn in code so it scales cleanly.
    static QPixmap CalculatorPixmap(int size, qreal devicePixelRatio = 1.0);

Q_SIGNALS:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetHovered(bool hovered);
    void Press(QWidget* control);

    QLabel* m_icon;
    QLabel* m_label;
    bool m_hovered = false;
};
