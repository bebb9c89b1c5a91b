/*
 * Places both controls at fixed positions; being members, they are destroyed before QWidget
 * deletes its remaining children.
 */
#include "TextFloor.h"

#include "Fonts.h"

TextFloor::TextFloor() : label("Descrizione :", this), box("Bollo auto", this)
{
    resize(536, 430);
    label.setFont(DesignFont("MS Sans Serif", 12, false));
    label.setGeometry(24, 168, 113, 33);
    box.setFont(DesignFont("Comic Sans MS", 12, false));
    box.setGeometry(144, 160, 345, 33);
}
