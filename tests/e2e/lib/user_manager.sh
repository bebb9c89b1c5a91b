# A real systemd user service manager for the tests of the installed units, sourced after
# session.sh. enter_user_manager_namespace runs the test again, as root, in a private PID, mount
# and network namespace, where:
# - a test user has an entry of its own in a private /etc/passwd (a uid of its own for each run, so
#   that runs at once do not meet) and a home folder in the work folder;
# - /run, /tmp and /var/log are the namespace's own (the X server's locks, the user's runtime folder
#   and the journal go with it), and /run says that systemd is the init;
# - journald of its own keeps the journal as on Debian, in /var/log/journal, where the user reads
#   its own file (`systemctl --user status`, `journalctl --user`);
# - each login is a new `systemd --user` of the user on the same home folder, with the user units'
#   bus (dbus.socket), in control groups delegated to it where a login puts them
#   (user.slice/user-UID.slice/user@UID.service), made for the run and removed after it.
# The namespace ends with the test, and every process in it; a process left in the control groups
# after that fails the test. Skipped (77) where root, namespaces, control groups or systemd are
# missing.
# What runs in the namespace: login, logout, as_user, show, await_unit, unit_said.
skip() {
    echo "SKIP: $*"
    exit 77
}
# Skips the test unless every command named is there.
requires() {
    local tool
    for tool in "$@"; do command -v "$tool" >/dev/null || skip "$tool is missing"; done
}

# enter_user_manager_namespace BUILD_DIR ARGUMENT...: outside, the user's uid and control groups
# are made, the build folder is installed, and the test runs again in the namespace with the
# arguments given; it exits with the test's status. Inside, the namespace is made ready (journald
# started), and it returns.
enter_user_manager_namespace() {
    if [ -n "${USER_MANAGER_NAMESPACE:-}" ]; then
        prepare_namespace
        return
    fi
    [ "$(id -u)" -eq 0 ] || skip "the user manager of a test user needs root"
    requires unshare setpriv systemctl journalctl /lib/systemd/systemd /lib/systemd/systemd-journald
    unshare --pid --fork --mount --net true 2>/dev/null || skip "no PID, mount and network namespaces"
    local hierarchies
    if [ -e /sys/fs/cgroup/cgroup.controllers ]; then
        hierarchies=(/sys/fs/cgroup)
    else
        hierarchies=(/sys/fs/cgroup/systemd)
        [ -d /sys/fs/cgroup/unified ] && hierarchies+=(/sys/fs/cgroup/unified)
    fi
    # A uid of the range of regular users: journald keeps the messages of a uid of the system's or
    # of the dynamic range (61184-65519) in the system's journal, which the user cannot read. The
    # user's slice made first in the first hierarchy claims the uid against other runs.
    local uid=$((40000 + $$ % 20000)) tries=0 hierarchy
    while :; do
        if getent passwd "$uid" >/dev/null || [ -e "${hierarchies[0]}/user.slice/user-$uid.slice" ]; then
            uid=$((uid + 1))
            continue
        fi
        mkdir "${hierarchies[0]}/user.slice/user-$uid.slice" 2>/dev/null && break
        # No user.slice yet, or another run removing it just then.
        mkdir -p "${hierarchies[0]}/user.slice" 2>/dev/null || true
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || skip "cannot make a control group for the user manager"
    done
    cgroups=()
    for hierarchy in "${hierarchies[@]}"; do
        cgroups+=("$hierarchy/user.slice/user-$uid.slice/user@$uid.service")
    done
    trap 'stop_all; remove_cgroups; rm -rf "$work"' EXIT
    local cgroup
    for cgroup in "${cgroups[@]}"; do
        for _ in 1 2 3; do mkdir -p "$cgroup" 2>/dev/null && break; sleep 0.1; done
        [ -d "$cgroup" ] || skip "cannot make a control group for the user manager"
    done
    install_build "$1"
    shift
    # Readable by the user, as /home is: a path unit watches every folder above what it watches,
    # and inotify takes no watch on a folder the user cannot read.
    chmod 0755 "$work"
    local status=0
    USER_MANAGER_NAMESPACE=1 SESSION_WORK=$work CGROUPS="${cgroups[*]}" TEST_UID=$uid \
        unshare --pid --fork --kill-child --mount --net --mount-proc -- bash "$0" "$@" || status=$?
    for cgroup in "${cgroups[@]}"; do
        [ -z "$(find "$cgroup" -name cgroup.procs -exec cat {} +)" ] ||
            { echo "FAIL: processes outlived the namespace" >&2; status=1; }
    done
    exit "$status"
}

# The user's slice, and user.slice when no other run is in it and the system's own systemd does
# not use it. The namespace's last processes may take a moment to be reaped.
remove_cgroups() {
    local cgroup
    for cgroup in "${cgroups[@]}"; do
        for _ in $(seq 50); do
            find "${cgroup%/*}" -depth -type d -exec rmdir {} + 2>/dev/null || true
            [ -e "${cgroup%/*}" ] || break
            sleep 0.1
        done
        [ ! -e "${cgroup%/*}" ] || echo "warning: control group ${cgroup%/*} left" >&2
        [ -d /run/systemd/system ] && systemctl is-active --quiet user.slice 2>/dev/null ||
            rmdir "${cgroup%/user-*}" 2>/dev/null || true
    done
}

# In the namespace, as its first process: when it ends, every process in it ends.
prepare_namespace() {
    read -r -a cgroups <<<"$CGROUPS"
    # The work folder, where the build is installed, and the source tree the tests read their
    # helpers from stay where they were (either may be under /tmp).
    local source_tree
    source_tree=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
    mount -t tmpfs -o mode=0755 tmpfs /run
    mkdir /run/work /run/source
    mount --bind "$work" /run/work
    mount --bind "$source_tree" /run/source
    mount -t tmpfs -o mode=1777 tmpfs /tmp
    mkdir -p "$work" "$source_tree"
    mount --bind /run/work "$work"
    mount --bind /run/source "$source_tree"
    mount -t tmpfs tmpfs /var/log
    mkdir /var/log/journal
    # The units installed in the work folder are where a package puts them, /usr/lib/systemd/user,
    # above the system's own there (a package of the program installed on this machine included).
    # Known that way they stay known when disabled: linked ones would not (disable removes the
    # link, and the unit is then not found at all, which no installed program meets).
    mount -t overlay overlay -o "lowerdir=$work/prefix/lib/systemd/user:/usr/lib/systemd/user" \
        /usr/lib/systemd/user
    # systemd --user runs only where systemd seems to be the init.
    mkdir -p /run/systemd/system

    user=scadiario-test
    uid=$TEST_UID
    home=$work/home
    runtime=/run/user/$uid
    # The user's entries go into a private /etc, an overlay of the system's. A copy bound onto
    # /etc/passwd itself would not hold: whatever replaces that file outside (a package that adds a
    # user, another engineer's apt-get) renames a new file over it, which detaches such a mount in
    # every namespace, and the user's processes then find no user ("setpriv: uid ... not found").
    mkdir -p /run/etc/upper /run/etc/work
    mount -t overlay overlay -o lowerdir=/etc,upperdir=/run/etc/upper,workdir=/run/etc/work /etc
    echo "$user:x:$uid:$uid:Prova di Scadiario:$home:/bin/sh" >>/etc/passwd
    echo "$user:x:$uid:" >>/etc/group
    mkdir -p "$runtime" "$home"
    chown -R "$uid:$uid" "$runtime" "$home" "${cgroups[@]}"
    chmod 0700 "$runtime"

    # Only what the processes of the namespace say, not the kernel's messages. Persistent: in /run
    # journald would keep one file for everyone, not the user's own.
    mkdir -p /run/systemd/journald.conf.d
    printf '[Journal]\nReadKMsg=no\nStorage=persistent\n' >/run/systemd/journald.conf.d/scadiario-test.conf
    /lib/systemd/systemd-journald >"$work/journald.log" 2>&1 &
    pids+=($!)
    await test -S /run/systemd/journal/socket || fail "journald did not start"
    journalctl --flush
}

# Runs a command as the test user, in a clean environment of a login.
as_user() {
    setpriv --reuid="$uid" --regid="$uid" --init-groups env -i HOME="$home" USER="$user" \
        LOGNAME="$user" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus" "$@"
}
# A property of a unit: show PROPERTY UNIT.
show() { as_user systemctl --user show -p "$1" --value "$2"; }
# Logs in: a new user manager, in the delegated control groups, with the variables given
# (NAME=value) in its environment, as PAM would give them.
login() {
    CGROUPS="${cgroups[*]}" sh -c 'for c in $CGROUPS; do echo $$ >"$c/cgroup.procs"; done
        exec "$@"' sh setpriv --reuid="$uid" --regid="$uid" --init-groups env -i HOME="$home" \
        USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" "$@" \
        /lib/systemd/systemd --user >>"$work/manager.log" 2>&1 &
    manager=$!
    pids+=("$manager")
    await manager_started || fail "the user manager did not start"
}
manager_started() {
    case $(as_user systemctl --user is-system-running 2>/dev/null) in
    running | degraded) return 0 ;;
    esac
    return 1
}
# Logs out: the manager stops every unit and ends; nothing of the user's is left running.
logout() {
    kill -TERM "$manager"
    wait "$manager" 2>/dev/null || true
    local cgroup left
    for cgroup in "${cgroups[@]}"; do
        left=$(find "$cgroup" -name cgroup.procs -exec cat {} +)
        [ -z "$left" ] || fail "left running after logout: $(ps -o pid=,args= -p "${left//$'\n'/,}")"
    done
}
# Waits up to the seconds given for a command to succeed: await_within SECONDS COMMAND...
await_within() {
    for _ in $(seq $(($1 * 5))); do "${@:2}" >/dev/null 2>&1 && return 0; sleep 0.2; done
    return 1
}
# Waits up to the seconds given for a unit to be in one of the active states given:
# await_unit SECONDS UNIT STATE...
await_unit() {
    local seconds=$1 unit=$2 state
    shift 2
    for _ in $(seq $((seconds * 5))); do
        state=$(show ActiveState "$unit")
        case " $* " in *" $state "*) return 0 ;; esac
        sleep 0.2
    done
    return 1
}
# What a unit's own processes said to the journal, as the user reads it, since the time given
# (journalctl's --since), one message a line.
unit_said() {
    as_user journalctl --user --no-pager -q -o cat -u "$1" ${2:+--since "$2"} 2>/dev/null
}
# The journal holds a text from a unit's processes: unit_says UNIT TEXT [SINCE].
unit_says() { unit_said "$1" "${3:-}" | grep -qF -- "$2"; }
# The unit's status as the user sees it, with its last lines of journal.
unit_status() { as_user systemctl --user status --no-pager -n 20 "$@" 2>&1 || true; }
