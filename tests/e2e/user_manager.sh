# Sourced after session.sh by a test of the systemd user units: runs the test again in a private
# PID and mount namespace, where a /run of its own says the system runs systemd, with a
# `systemd --user` manager for the test's HOME, started by start_user_manager. The manager and
# everything it starts live in control groups made for the test under the test's own, removed at
# the end; the namespace ends with the test, and every process in it.
# Exits 77 (skipped) where there is no root, no systemd or no namespaces.
if [ -z "${SCADIARIO_USER_MANAGER:-}" ]; then
    skip() {
        echo "SKIP: $*"
        exit 77
    }
    [ "$(id -u)" -eq 0 ] || skip "the user manager's test needs root (namespaces, control groups)"
    command -v systemd >/dev/null || [ -x /lib/systemd/systemd ] || skip "systemd is not installed"
    unshare --pid --fork --mount --mount-proc true 2>/dev/null || skip "no PID or mount namespaces"

    # In each hierarchy, a group of the test's own below the one it is in.
    groups=()
    leave_groups() {
        local entry
        for entry in "${groups[@]}"; do
            echo $$ >"${entry%%|*}/cgroup.procs" 2>/dev/null || true
            # The namespace's last processes may take a moment to be reaped.
            for _ in $(seq 50); do
                find "${entry#*|}" -depth -type d -exec rmdir {} + 2>/dev/null || true
                [ -e "${entry#*|}" ] || break
                sleep 0.1
            done
            [ ! -e "${entry#*|}" ] || echo "warning: control group ${entry#*|} left" >&2
        done
    }
    trap 'leave_groups; stop_all; rm -rf "$work"' EXIT
    mounts=$(findmnt -rn -t cgroup,cgroup2 -o TARGET,FSTYPE,OPTIONS)
    # Read whole before joining any: the file changes as the groups are joined.
    current=$(cat /proc/self/cgroup)
    while IFS=: read -r _ controllers path; do
        mount_point=$(awk -v want="$controllers" '
            want == "" && $2 == "cgroup2" { print $1; exit }
            want != "" && $2 == "cgroup" {
                n = split($3, options, ","); split(want, wanted, ",")
                for (i in wanted) { found = 0; for (j = 1; j <= n; j++) if (options[j] == wanted[i]) found = 1; if (!found) next }
                print $1; exit
            }' <<<"$mounts")
        [ -n "$mount_point" ] || continue
        here=${mount_point}${path%/}
        mine=$here/scadiario-calendario-test-$$
        mkdir "$mine" 2>/dev/null || skip "cannot make a control group in $here"
        groups+=("$here|$mine")
        # A cpuset group takes no process before it has processors and memory nodes.
        for limit in cpuset.cpus cpuset.mems; do
            [ ! -e "$here/$limit" ] || cat "$here/$limit" >"$mine/$limit"
        done
        echo $$ >"$mine/cgroup.procs" || skip "cannot join the control group $mine"
    done <<<"$current"

    status=0
    SCADIARIO_USER_MANAGER=1 SESSION_WORK=$work \
        unshare --pid --fork --mount --mount-proc --propagation private "$0" "$@" || status=$?
    exit "$status"
fi

# A journal of the namespace's own, in memory, and the manager of the test's user (root, with HOME
# in the test's folder), which logs to user.log.
start_user_manager() {
    mount -t tmpfs -o mode=0755 tmpfs /run
    mkdir -p /run/systemd/system /run/user/0 /run/systemd/journald.conf.d
    chmod 0700 /run/user/0
    printf '[Journal]\nStorage=volatile\nReadKMsg=no\n' >/run/systemd/journald.conf.d/in-memory.conf
    /lib/systemd/systemd-journald >"$work/journald.log" 2>&1 &
    pids+=($!)
    await test -S /run/systemd/journal/stdout || fail "journald did not start"
    export XDG_RUNTIME_DIR=/run/user/0
    local manager=/lib/systemd/systemd
    [ -x "$manager" ] || manager=$(command -v systemd)
    "$manager" --user --log-target=console --log-level=info >"$work/user.log" 2>&1 &
    pids+=($!)
    await systemctl --user is-system-running || fail "the user manager did not start"
}
