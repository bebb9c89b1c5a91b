// The text floor of the editor's start: a window of the editor's size with one label and one line
// edit in the editor's fonts, shown until it is ended.
#include "Fonts.h"
#include "TextFloor.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    RegisterFontSubstitutes();
    TextFloor floor;
    floor.show();
    return app.exec();
}
