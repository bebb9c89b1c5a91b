/*
 * Tells whether either display variable holds a non-empty value; an empty one counts as unset.
 */
#include "Display.h"

#include <cstdlib>
#include <initializer_list>

bool SessionHasDisplay()
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char *value = std::getenv(name); value && value[0])
            return true;
    }
    return false;
}
