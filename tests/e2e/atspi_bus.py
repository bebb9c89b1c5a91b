"""What the end-to-end tests' AT-SPI clients share: finding the running program on the
accessibility bus, and waiting for what it shows there."""
import time

import pyatspi


def application(name):
    """The application of this name on the bus once it has a window, else None."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name and app.childCount > 0:
            return app
    return None


def wait_for(find, seconds):
    """What find() returns once that is true, asked every 0.1 s for up to this many seconds, else
    None. A find() that raises is asked again: the tree changes while it is read."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = find()
        except Exception:
            found = None
        if found:
            return found
        time.sleep(0.1)
    return None
