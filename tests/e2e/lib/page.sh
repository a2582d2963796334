# End-to-end tests of the page in real browsers: Debian's chromium and Firefox ESR, driven by
# puppeteer-core. Source this file after lib/start.sh (and any other harness); it builds the
# page (installing what is missing) unless another test has, serves it on a free port of this
# host and starts a private sound server for the browsers' audio, for the test's lifetime,
# and then runs the clean-up that was set before.
#
#   page_node SCRIPT...   runs node with the driver (lib/page.cjs) findable as
#                         require("page.cjs"); the page's address is in PAGE_URL
#   page_serve DIR [PORT] serves DIR instead of the built page (PORT: the same address)
#   page_unserve          stops serving
#   page_each - ARG...    runs the script on standard input once in each browser
#                         (PAGE_BROWSERS, "chromium firefox" unless set); fails at the first
#                         that fails
#   fail MESSAGE          ends the test as failed (unless a harness sourced before has one)
# shellcheck disable=SC2154 # $here, the test's folder, is the harness's

if ! declare -F fail >/dev/null; then
    fail() {
        echo "FAIL: $*" >&2
        exit 1
    }
fi

. "$here/lib/pulse.sh"
page_root=$(cd "$here/../.." && pwd)
page_build=$page_root/build-web
sh "$here/lib/page_build.sh" || fail "the page did not build"

page_dir=$(mktemp -d)
# Runs in strict mode too: nothing in it may fail the test that has passed, and no step stops
# the ones after it.
page_cleanup() {
    page_unserve || true
    pulse_stop || true
    bus_stop "${page_bus:-}" || true
    unmount_under "$page_dir" || true
    rm -rf "$page_dir" || true
}
page_outer_exit=$(trap -p EXIT | sed "s/^trap -- '\(.*\)' EXIT$/\1/")
trap 'page_cleanup; eval "$page_outer_exit"' EXIT

# page_serve DIR [PORT]: serves DIR on PORT (0: a free one, which the server names on its
# first line) as PAGE_URL, in place of what was served before.
page_serve() {
    page_unserve
    # There before the server has started to write it: the loop below reads it at once.
    : >"$page_dir/server.log"
    python3 -u -m http.server "${2:-0}" --bind 127.0.0.1 -d "$1" >"$page_dir/server.log" 2>&1 &
    page_server=$!
    PAGE_URL=
    for _ in $(seq 50); do
        PAGE_URL=$(sed -n 's|.*(\(http://[^)]*\)).*|\1|p' "$page_dir/server.log")
        [ -n "$PAGE_URL" ] && break
        sleep 0.1
    done
    [ -n "$PAGE_URL" ] || fail "the page's server did not start: $(cat "$page_dir/server.log")"
    export PAGE_URL
}
page_unserve() {
    [ -n "${page_server:-}" ] || return 0
    kill "$page_server" 2>/dev/null || true
    wait "$page_server" 2>/dev/null || true
    page_server=
}
page_serve "$page_build/site"

# Firefox makes no sound, and never resumes its audio, without a sound server to play to.
pulse_start "$page_dir/pulse" || fail "no sound server for the browsers"
# The browsers reach for a session bus (for portals, the screen saver, accessibility).
bus_start "$page_dir/bus" || fail "no session bus for the browsers"
page_bus=$bus_pid

page_node() {
    NODE_PATH="$page_build/node_modules:$here/lib" node "$@"
}

page_each() {
    shift
    cat >"$page_dir/script.cjs"
    for browser in ${PAGE_BROWSERS:-chromium firefox}; do
        PAGE_BROWSER=$browser page_node "$page_dir/script.cjs" "$@" && continue
        echo "---- the sound server's log, its end ----" >&2
        tail -n 20 "$page_dir/pulse/log" >&2 2>/dev/null
        return 1
    done
}
