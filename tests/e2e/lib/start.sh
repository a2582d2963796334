# The start of an end-to-end script, sourced as its first command:
#   . "$(dirname "$0")/lib/start.sh"
# Strict mode; $bin, the programs' folder (the script's first argument); $here, the
# script's folder; the WAV helpers (and fail); and a fresh working folder $work, made the
# current one and removed on exit, with whatever is mounted in it. A script that has more to
# clean up defines on_exit.
set -eu
# shellcheck disable=SC2034 # $bin is for the test that sources this file
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/wav.sh"
# shellcheck source=bus.sh
. "$here/lib/bus.sh"
work=$(mktemp -d)
on_exit() { :; }
trap 'on_exit || true; unmount_under "$work" || true; rm -rf "$work"' EXIT
cd "$work"
# A sanitized build must let the faked clock's library (libfaketime, preloaded) come first.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
