# End-to-end tests of the page in real browsers: Debian's chromium and Firefox ESR, driven by
# puppeteer-core. Source this file after lib/start.sh (and any other harness); it builds the
# page (installing what is missing), serves it on a free port of this host and starts a
# private sound server for the browsers' audio, for the test's lifetime, and then runs the
# clean-up that was set before.
#
#   page_node SCRIPT...   runs node with the driver (lib/page.cjs) findable as
#                         require("page.cjs"); the page's address is in PAGE_URL
#   page_each - ARG...    runs the script on standard input once in each browser
#                         (PAGE_BROWSERS, "chromium firefox" unless set); fails at the first
#                         that fails
#   fail MESSAGE          ends the test as failed (unless a harness sourced before has one)

if ! declare -F fail >/dev/null; then
    fail() {
        echo "FAIL: $*" >&2
        exit 1
    }
fi

page_root=$(cd "$here/../.." && pwd)
page_build=$page_root/build-web
sh "$page_root/scripts/build-web.sh" --tests || fail "the page did not build"

page_dir=$(mktemp -d)
# Runs in strict mode too: nothing in it may fail the test that has passed.
page_cleanup() {
    if [ -n "${page_server:-}" ]; then
        kill "$page_server" 2>/dev/null || true
        wait "$page_server" 2>/dev/null || true
    fi
    pulse_stop
    rm -rf "$page_dir"
}
page_outer_exit=$(trap -p EXIT | sed "s/^trap -- '\(.*\)' EXIT$/\1/")
trap 'page_cleanup; eval "$page_outer_exit"' EXIT

# Port 0: the system picks a free one, which the server names on its first line.
python3 -u -m http.server 0 --bind 127.0.0.1 -d "$page_build/site" >"$page_dir/server.log" 2>&1 &
page_server=$!
for _ in $(seq 50); do
    PAGE_URL=$(sed -n 's|.*(\(http://[^)]*\)).*|\1|p' "$page_dir/server.log")
    [ -n "$PAGE_URL" ] && break
    sleep 0.1
done
[ -n "$PAGE_URL" ] || fail "the page's server did not start: $(cat "$page_dir/server.log")"
export PAGE_URL

# Firefox makes no sound, and never resumes its audio, without a sound server to play to.
. "$here/lib/pulse.sh"
pulse_start "$page_dir/pulse" || fail "no sound server for the browsers"

page_node() {
    NODE_PATH="$page_build/node_modules:$here/lib" node "$@"
}

page_each() {
    shift
    cat >"$page_dir/script.cjs"
    for browser in ${PAGE_BROWSERS:-chromium firefox}; do
        PAGE_BROWSER=$browser page_node "$page_dir/script.cjs" "$@" || return 1
    done
}
