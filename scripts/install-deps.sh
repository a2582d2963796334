#!/bin/sh
# Installs the Debian packages that Murmelin needs and the machine lacks.
#   scripts/install-deps.sh build   what building murml, velp and murml-pack needs
#   scripts/install-deps.sh test    that, and what the tests need (the page's too)
#   scripts/install-deps.sh web     what building the page needs (emscripten, node, the font)
#   scripts/install-deps.sh web-test  that, and Debian's chromium and Firefox ESR, Xvfb and xdotool for its tests
# As root it installs them with apt-get; otherwise it prints the apt-get line to run and fails.
set -eu

build_packages="cmake g++ make pkg-config libsdl2-dev libpulse-dev libncurses-dev libsoxr-dev libsndfile1-dev"
test_packages="clang-format libgtest-dev tmux sox libsox-fmt-base faketime libfaketime pulseaudio pulseaudio-utils time"
# The page: Debian's emscripten (which brings its node), and the VGA console fonts its glyphs
# are drawn from. Its tests drive Debian's chromium and Firefox ESR; no browser is downloaded.
web_packages="emscripten console-setup-linux gzip python3"
web_test_packages="chromium firefox-esr xvfb xauth xdotool"
# npm comes with some builds of node; Debian has it as a package of its own.
command -v npm >/dev/null 2>&1 || web_packages="$web_packages npm"

case "${1:-build}" in
build) wanted=$build_packages ;;
test) wanted="$build_packages $test_packages $web_packages $web_test_packages" ;;
web) wanted=$web_packages ;;
web-test) wanted="$web_packages $web_test_packages" ;;
*) echo "usage: $0 [build|test|web|web-test]" >&2; exit 2 ;;
esac

missing=""
for package in $wanted; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    case "$status" in
    *" installed") ;;
    *) missing="$missing $package" ;;
    esac
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Murmelin needs these packages first:" >&2
    echo "  sudo apt-get install -y$missing" >&2
    exit 1
fi
echo "Installing$missing" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends $missing
