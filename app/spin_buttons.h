#pragma once

#include <QWidget>

class QToolButton;

namespace busaddr {

// A spin button pair: two arrow buttons stacked, raising up and down for each step
// (held down, they repeat). With the focus, the arrow keys step too.
class SpinButtons : public QWidget {
    Q_OBJECT
public:
    explicit SpinButtons(QWidget* parent = nullptr);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

signals:
    void up();
    void down();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QToolButton* m_up;
    QToolButton* m_down;
};

} // namespace busaddr
