#include "look.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <QWidget>

namespace busaddr {

void applyLook(QApplication& app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // 11-pixel characters fit every caption into its control.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    app.setFont(font);
}

void useSmallCellFont(QWidget& grid)
{
    QFont font = grid.font();
    font.setPixelSize(9);
    grid.setFont(font);
}

} // namespace busaddr
