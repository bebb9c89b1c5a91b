// The text floor of the editor's start: a window of the editor's size with one label and one line
// edit in the editor's fonts, shown until it is ended.
#include "Fonts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    RegisterFontSubstitutes();
    QWidget widget;
    widget.resize(536, 430);
    QLabel label("Descrizione :", &widget);
    label.setFont(DesignFont("MS Sans Serif", 12, false));
    label.setGeometry(24, 168, 113, 33);
    QLineEdit box("Bollo auto", &widget);
    box.setFont(DesignFont("Comic Sans MS", 12, false));
    box.setGeometry(144, 160, 345, 33);
    widget.show();
    return app.exec();
}
