#!/bin/sh
# Finds what Murmelin needs and installs what the machine lacks.
#   scripts/install-deps.sh build   what building murml, velp and murml-pack needs
#   scripts/install-deps.sh test    that, and what the tests and the checkers need (the page's too)
#   scripts/install-deps.sh web     what building the page needs (emscripten, node, the font)
#   scripts/install-deps.sh web-test  that, and Debian's chromium and Firefox ESR, Xvfb and xdotool for its tests
# As root it installs them with apt-get; otherwise it prints the apt-get line to run and fails.
# That is on Debian and Ubuntu; elsewhere it prints the line of the distribution's own tool
# (Fedora, Arch, openSUSE, from /etc/os-release) for what a build needs, and fails: the tests'
# packages are Debian's. A library counts as there when pkg-config finds it, wherever it was
# installed from.
set -eu

# Debian's names. What a build needs beyond these, by distribution, is in the tables below.
build_packages="cmake g++ make pkg-config libsdl2-dev libpulse-dev libasound2-dev libncurses-dev libsoxr-dev libsndfile1-dev flite1-dev"
test_packages="clang-format libgtest-dev tmux sox libsox-fmt-base faketime libfaketime pulseaudio pulseaudio-utils time strace"
# The sound servers the tests play through, each a private one: PipeWire with its pulse server,
# session manager and their session bus; ALSA's pulse plugin for ALSA's way.
sound_test_packages="pipewire pipewire-pulse wireplumber dbus-daemon libasound2-plugins"
# The checkers (scripts/lint.sh: clang-tidy reads clang's configuration, the voice builder's
# rubberband included), clang's sanitizer runtimes for the sanitized build, and what the
# install's tests run: each shell's completion, the desktop entry's validator.
check_packages="clang clang-tidy libclang-rt-14-dev shellcheck librubberband-dev zsh fish desktop-file-utils"
# The page: Debian's emscripten (which brings its node), and the VGA console fonts its glyphs
# are drawn from. Its tests drive Debian's chromium and Firefox ESR; no browser is downloaded.
web_packages="emscripten console-setup-linux gzip python3"
web_test_packages="chromium firefox-esr xvfb xauth xdotool"
# npm comes with some builds of node; Debian has it as a package of its own.
command -v npm >/dev/null 2>&1 || web_packages="$web_packages npm"

# A build's libraries: the pkg-config module, then the package on Debian, Fedora, Arch and
# openSUSE.
build_libraries="
sdl2 libsdl2-dev SDL2-devel sdl2 libSDL2-devel
libpulse libpulse-dev pulseaudio-libs-devel libpulse libpulse-devel
alsa libasound2-dev alsa-lib-devel alsa-lib alsa-devel
ncursesw libncurses-dev ncurses-devel ncurses ncurses-devel
soxr libsoxr-dev soxr-devel libsoxr soxr-devel
sndfile libsndfile1-dev libsndfile-devel libsndfile libsndfile-devel
"
# A build's libraries that pkg-config does not know: a header of theirs, then the package on
# Debian, Fedora, Arch and openSUSE (flite: murml-pack --say's speech).
build_headers="
flite/flite.h flite1-dev flite-devel flite flite-devel
"
# A build's tools: the command, then the package on Debian, Fedora, Arch and openSUSE.
build_tools="
cmake cmake cmake cmake cmake
c++ g++ gcc-c++ gcc gcc-c++
make make make make make
pkg-config pkg-config pkgconf-pkg-config pkgconf pkgconf-pkg-config
"

case "${1:-build}" in
build) wanted=$build_packages ;;
test) wanted="$build_packages $test_packages $sound_test_packages $check_packages $web_packages $web_test_packages" ;;
web) wanted=$web_packages ;;
web-test) wanted="$web_packages $web_test_packages" ;;
*) echo "usage: $0 [build|test|web|web-test]" >&2; exit 2 ;;
esac

# The distribution, from os-release's ID and ID_LIKE (read, not run): debian, fedora, arch,
# opensuse, or the ID itself when it is none of these.
os_field() {
    sed -n "s/^$1=//p" /etc/os-release 2>/dev/null | tr -d '"' | head -n 1
}
distribution=unknown
for id in $(os_field ID) $(os_field ID_LIKE); do
    case $id in
    debian | ubuntu) distribution=debian ;;
    fedora | rhel | centos) distribution=fedora ;;
    arch) distribution=arch ;;
    opensuse* | suse | sles) distribution=opensuse ;;
    *) continue ;;
    esac
    break
done

# Whether Debian's package PACKAGE is installed.
dpkg_has() {
    case "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)" in
    *" installed") return 0 ;;
    *) return 1 ;;
    esac
}

# Whether pkg-config finds the library MODULE.
pkg_config_has() {
    command -v pkg-config >/dev/null 2>&1 && pkg-config --exists "$1"
}

# Whether the C++ compiler finds the header HEADER.
header_has() {
    echo "#include <$1>" | c++ -E -x c++ - >/dev/null 2>&1
}

# The packages, in column COLUMN of TABLE (3 Fedora, 4 Arch, 5 openSUSE), of the libraries
# (KIND library, or header for those found by a header) or tools (KIND tool) of TABLE that
# this machine lacks.
missing_from() {
    echo "$1" | while read -r name _ fedora arch opensuse; do
        [ -n "$name" ] || continue
        if [ "$3" = library ]; then
            pkg_config_has "$name" && continue
        elif [ "$3" = header ]; then
            header_has "$name" && continue
        else
            command -v "$name" >/dev/null 2>&1 && continue
        fi
        case $2 in
        3) echo "$fedora" ;;
        4) echo "$arch" ;;
        5) echo "$opensuse" ;;
        esac
    done
}

if [ "$distribution" != debian ]; then
    case $distribution in
    fedora) column=3 install="sudo dnf install -y" ;;
    arch) column=4 install="sudo pacman -S --needed" ;;
    opensuse) column=5 install="sudo zypper install -y" ;;
    *)
        echo "Murmelin's build needs cmake, a C++20 compiler (g++ 12 or later), make, pkg-config" >&2
        echo "and the libraries that pkg-config knows as sdl2, libpulse, alsa, ncursesw, soxr and" >&2
        echo "sndfile, and flite's (flite/flite.h); the README says how to build it here." >&2
        exit 1
        ;;
    esac
    if [ "${1:-build}" != build ]; then
        echo "The tests and the page are built with Debian's packages; on this distribution" >&2
        echo "scripts/install-deps.sh build finds what building the programs needs." >&2
        exit 1
    fi
    missing=$(
        missing_from "$build_tools" $column tool
        missing_from "$build_libraries" $column library
        missing_from "$build_headers" $column header
    )
    [ -z "$missing" ] && exit 0
    echo "Murmelin needs these packages first:" >&2
    # shellcheck disable=SC2086 # one package a word
    echo "  $install" $missing >&2
    exit 1
fi

missing=""
for package in $wanted; do
    dpkg_has "$package" && continue
    # A library that pkg-config finds, from whatever source, needs no package.
    module=$(echo "$build_libraries" | awk -v package="$package" '$2 == package { print $1 }')
    [ -n "$module" ] && pkg_config_has "$module" && continue
    header=$(echo "$build_headers" | awk -v package="$package" '$2 == package { print $1 }')
    [ -n "$header" ] && header_has "$header" && continue
    missing="$missing $package"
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
