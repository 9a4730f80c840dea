/*
 * Starts the window without reading the command line: the look, the error sink, the window, then
 * the event loop.
 */
#include "app/look.h"
#include "app/main_window.h"
#include "app/message_box_sink.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    busaddr::applyLook(app);

    busaddr::MessageBoxSink errors;
    busaddr::TForm1 window(errors);
    errors.setParentWindow(&window);
    window.show();
    return app.exec();
}
