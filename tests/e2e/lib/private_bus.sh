# Sourced first by a test that reads the program through AT-SPI: runs the test again inside a D-Bus
# session of its own, with a runtime folder of its own, where the accessibility bus puts its socket
# (by default that is one path for every run of the same user, and parallel runs would meet there).
# The bus starts the services it activates (the accessibility bus) with its own environment: never
# with the caller's display, another server than the test's.
if [ -z "${SCADIARIO_PRIVATE_BUS:-}" ]; then
    runtime=$(mktemp -d)
    status=0
    SCADIARIO_PRIVATE_BUS=1 XDG_RUNTIME_DIR=$runtime env -u DISPLAY -u WAYLAND_DISPLAY \
        dbus-run-session -- "$0" "$@" || status=$?
    rm -rf "$runtime"
    exit "$status"
fi
