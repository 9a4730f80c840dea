/*
 * Builds the two auto-repeating arrow buttons of SpinButtons, splits the widget's height between
 * them and turns their clicks and the Up and Down keys into the up and down signals.
 */
#include "spin_buttons.h"

#include <QKeyEvent>
#include <QToolButton>

namespace busaddr {

namespace {
QToolButton* makeArrow(QWidget* parent, Qt::ArrowType arrow)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    // NoFocus keeps the focus on the widget itself, where keyPressEvent sees the arrow keys.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(7, 4));
    return button;
}
} // namespace

SpinButtons::SpinButtons(QWidget* parent)
    : QWidget(parent), m_up(makeArrow(this, Qt::UpArrow)), m_down(makeArrow(this, Qt::DownArrow))
{
    setFocusPolicy(Qt::TabFocus);
    connect(m_up, &QToolButton::clicked, this, &SpinButtons::up);
    connect(m_down, &QToolButton::clicked, this, &SpinButtons::down);
}

void SpinButtons::resizeEvent(QResizeEvent*)
{
    // The odd pixel goes to the lower button: height 17 gives up 8, down 9.
    const int upHeight = height() / 2;
    m_up->setGeometry(0, 0, width(), upHeight);
    m_down->setGeometry(0, upHeight, width(), height() - upHeight);
}

void SpinButtons::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up)
        emit up();
    else if (event->key() == Qt::Key_Down)
        emit down();
    else
        QWidget::keyPressEvent(event);
}

} // namespace busaddr
