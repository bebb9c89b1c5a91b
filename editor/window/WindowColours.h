#pragma once

#include <QPalette>

// Every colour the window draws with, in each of its states (active, inactive, disabled), fixed
// whatever the desktop's theme: the design gives the fields' navy text, the buttons' light face and
// the hints' grey, and these read only beside the light grounds and dark texts they were chosen
// with. On a dark theme the window therefore looks as it does on a light one. The colours are
// those of Qt's own light palette, but for the texts that would read at less than 4.5:1 on their
// ground there: the selection's blue, and the grey of disabled and placeholder texts.
QPalette WindowPalette();
