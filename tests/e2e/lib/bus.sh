# A private D-Bus session bus for the programs a test starts (browsers, PipeWire's session
# manager), and a clean-up that undoes whatever they left in a folder.
#
#   bus_start DIR   starts a session bus on DIR/bus, exports DBUS_SESSION_BUS_ADDRESS and
#                   sets bus_pid; nothing can be activated on it, so no desktop service (a
#                   portal, a permission store, a document store mounting its file system) is
#                   started by a client that asks for one, and none of the machine's buses is
#                   reached
#   bus_stop PID    ends the bus bus_start started as PID
#   unmount_under DIR   unmounts every file system mounted at or under DIR
#
# Without a bus of its own, a client with a display autolaunches one of the desktop's, whose
# document portal mounts a FUSE file system in XDG_RUNTIME_DIR: the test could not remove
# its folder, and the portal and the bus would outlive the test.

bus_start() {
    mkdir -p "$1"
    cat >"$1/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$1/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$1/bus.conf" --nofork --nopidfile >"$1/bus.log" 2>&1 &
    # shellcheck disable=SC2034 # for the caller, which ends the bus with bus_stop
    bus_pid=$!
    for _ in $(seq 100); do
        [ -S "$1/bus" ] && break
        sleep 0.05
    done
    [ -S "$1/bus" ] || { cat "$1/bus.log" >&2; return 1; }
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$1/bus"
}

bus_stop() {
    [ -n "${1:-}" ] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# Deepest first, so that a mount inside another comes off before it.
unmount_under() {
    dir=$(cd "$1" 2>/dev/null && pwd -P) || return 0
    awk -v dir="$dir" '$5 == dir || index($5, dir "/") == 1 { print $5 }' /proc/self/mountinfo |
        sort -r | while read -r point; do
        fusermount -u -z "$point" 2>/dev/null || umount -l "$point" 2>/dev/null || true
    done
}
