#include "Fonts.h"
#include "Form1.h"
#include "QtTranslations.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InstallQtTranslations();
    RegisterFontSubstitutes();
    QApplication::setWindowIcon(QIcon(":/scadiario.svg"));

    Form1 form;
    // Queued: the loop ends once the handler that asked for the end has returned.
    QObject::connect(&form, &Form1::programEnded, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    form.show();
    return app.exec();
}
