#pragma once

// Whether the session has a display to show a notification on: DISPLAY or WAYLAND_DISPLAY is
// set. A text or ssh login has none; there the session bus cannot start a notification server,
// and asking it to would leave that failed start pending for minutes, holding back the try that
// comes once the desktop has told the bus its display.
bool SessionHasDisplay();
