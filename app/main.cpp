#include "Fonts.h"
#include "Form1.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    RegisterFontSubstitutes();
    QApplication::setWindowIcon(QIcon(":/scadiario.svg"));

    Form1 form;
    // Queued, so that an end asked for while the window is still being shown reaches the loop.
    QObject::connect(&form, &Form1::programEnded, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    form.show();
    return app.exec();
}
