# What the end-to-end tests share, sourced by each: a private work folder, removed at the end with
# every process whose id is added to pids stopped first; fail, which shows the logs left in the
# folder (*.log); and install_build, which installs the build under test into the folder.
# A test may name the case under way in $case, for its failure messages.
work=$(mktemp -d)
pids=()
case=""
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT
fail() {
    echo "FAIL${case:+ ($case)}: $*" >&2
    for log in "$work"/*.log; do
        [ -e "$log" ] && tail -n 20 "$log" | sed "s|^|  $(basename "$log" .log): |" >&2
    done
    exit 1
}
# Installs the build folder given into $work/prefix.
install_build() {
    cmake --install "$1" --prefix "$work/prefix" >/dev/null
}
