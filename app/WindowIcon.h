#pragma once

#include <QIcon>

// The program's icon for its windows, in the sizes the X11 platform hands to the window manager,
// drawn from scadiario.svg when the program is built: no image is read or decoded at run time.
QIcon WindowIcon();
