# Installs the Debian packages given that are missing: with apt-get as root, else through sudo;
# without either it prints the one command to run and fails.
ensure_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "Missing packages. As root, run:" >&2
            echo "  apt-get install -y ${missing[*]}" >&2
            return 1
        fi
    fi
    echo "Installing ${missing[*]}"
    # Several builds may install at once: each waits for the others' dpkg lock instead of failing.
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

# What building and running the editor needs.
BUILD_PACKAGES=(cmake ninja-build make g++ qt6-base-dev libxxhash-dev librsvg2-bin qt6-translations-l10n fonts-comic-neue fonts-liberation fonts-dejavu-core)
# What the tests of the real window add: an X server, a window manager, a keyboard and mouse,
# the clipboard, a screen reader's view of the window (AT-SPI on a private D-Bus), Qt's GTK
# platform theme, for a dark desktop theme, with xwd (in x11-apps) to take the window's picture,
# and a session manager to log out of (xsm, with iceauth from x11-xserver-utils).
X_TEST_PACKAGES=(xvfb xauth xdotool openbox x11-utils xclip dbus at-spi2-core python3-pyatspi
    qt6-gtk-platformtheme x11-apps x11-session-utils x11-xserver-utils)
# What the test with the screen reader adds: Orca, speech-dispatcher with its dummy voice played
# to libao's null device, script (a terminal for Orca's debug file) and unshare.
SCREEN_READER_TEST_PACKAGES=(orca speech-dispatcher speech-dispatcher-audio-plugins libao4 bsdutils xclip
    util-linux xvfb openbox xdotool dbus at-spi2-core python3-pyatspi)
# What the Wayland test adds: a compositor, Qt's Wayland platform, and AT-SPI to read the window.
WAYLAND_TEST_PACKAGES=(weston qt6-wayland dbus dbus-daemon at-spi2-core python3-pyatspi)
# What the checks of the manual pages, the desktop entry and the metainfo need.
DESKTOP_TEST_PACKAGES=(groff man-db desktop-file-utils appstream)
# What the tests of real file systems add: an ext4 made in a loop device and mounted.
FILE_SYSTEM_TEST_PACKAGES=(e2fsprogs mount)
# What building and checking the Debian package needs (debian/control's Build-Depends are
# installed by scripts/package.sh from the file itself), and running its tests with autopkgtest.
PACKAGE_PACKAGES=(build-essential dpkg-dev debhelper lintian autopkgtest)
# What the tests of scadiario-scadenze add: Qt D-Bus (in qt6-base-dev), the calendar readers, a
# notification server on a private session bus, systemd's checker of the units, and two CalDAV
# servers with vdirsyncer for the vdir.
REMINDER_TEST_PACKAGES=(qt6-base-dev khal python3-icalendar python3-recurring-ical-events dunst
    dbus-daemon dbus-bin xvfb xauth binutils systemd tzdata python3-radicale xandikos vdirsyncer)
# What the test of the calendar in five readers adds: node for ical.js (npm installs it into the
# build folder), libical through GObject introspection, vobject, icalendar with
# recurring-ical-events, khal.
READER_TEST_PACKAGES=(nodejs gir1.2-ical-3.0 python3-gi python3-vobject python3-icalendar
    python3-recurring-ical-events khal)
