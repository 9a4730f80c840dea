#include "app/main_window.h"
#include "app/message_box_sink.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Sized to the window's fixed pixel geometry: 11-pixel characters.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    app.setFont(font);

    busaddr::MessageBoxSink errors;
    busaddr::TForm1 window(errors);
    errors.setParentWindow(&window);
    window.show();
    return app.exec();
}
