#!/bin/bash
# scripts/install-deps.sh away from Debian: the distribution comes from os-release, the
# libraries that pkg-config finds count as there, and the line printed installs the rest with
# that distribution's own tool and names. Run as: install_deps.sh BUILD/bin
. "$(dirname "$0")/lib/start.sh"
root=$(cd "$here/../.." && pwd)

# The script as it is, reading the os-release written here; a pkg-config that finds only the
# modules named in found.txt, and a compiler that finds only the headers named there.
sed "s|/etc/os-release|$work/os-release|" "$root/scripts/install-deps.sh" >install-deps.sh
mkdir fake
printf '#!/bin/sh\n[ "$1" = --exists ] && grep -qx "$2" %s/found.txt\n' "$work" >fake/pkg-config
printf '#!/bin/sh\nread -r line; h=${line#*<}; grep -qxF "${h%%%%>*}" %s/found.txt\n' "$work" >fake/c++
chmod +x fake/pkg-config fake/c++

# os-release, the modules and headers found, the status, the install line (or words) that
# standard error must hold
cases=(
    'ID=fedora|sdl2 libpulse alsa ncursesw flite/flite.h|1|sudo dnf install -y soxr-devel libsndfile-devel'
    'ID=arch|sdl2 alsa soxr flite/flite.h|1|sudo pacman -S --needed libpulse ncurses libsndfile'
    'ID="opensuse-leap"\nID_LIKE="suse opensuse"|sndfile flite/flite.h|1|sudo zypper install -y libSDL2-devel libpulse-devel alsa-devel ncurses-devel soxr-devel'
    'ID=rocky\nID_LIKE="rhel centos fedora"|sdl2 libpulse alsa ncursesw soxr flite/flite.h|1|sudo dnf install -y libsndfile-devel'
    'ID=fedora|sdl2 libpulse alsa ncursesw soxr sndfile|1|sudo dnf install -y flite-devel'
    'ID=arch|sdl2 libpulse ncursesw soxr sndfile|1|sudo pacman -S --needed alsa-lib flite'
    'ID=fedora|sdl2 libpulse alsa ncursesw soxr sndfile flite/flite.h|0|'
    'ID=gentoo|sdl2|1|pkg-config knows as sdl2, libpulse, alsa, ncursesw, soxr and'
)
for c in "${cases[@]}"; do
    IFS='|' read -r release found status expected <<<"$c"
    printf '%b\n' "$release" >os-release
    tr ' ' '\n' <<<"$found" >found.txt
    got=0
    PATH=$work/fake:$PATH sh install-deps.sh build 2>err.txt || got=$?
    ((got == status)) || fail "$release, $found: status $got, not $status: $(cat err.txt)"
    if [[ $expected == sudo* ]]; then
        grep -qxF -- "  $expected" err.txt || fail "$release, $found: not '$expected' in: $(cat err.txt)"
    elif [[ -n $expected ]]; then
        grep -qF -- "$expected" err.txt || fail "$release, $found: no '$expected' in: $(cat err.txt)"
    else
        [[ ! -s err.txt ]] || fail "$release, $found printed: $(cat err.txt)"
    fi
done

# Only the build is looked after there: the tests' packages are Debian's.
printf 'ID=arch\n' >os-release
PATH=$work/fake:$PATH sh install-deps.sh test 2>err.txt && fail "install-deps.sh test on Arch ended with 0"
grep -q "Debian's packages" err.txt || fail "install-deps.sh test on Arch: $(cat err.txt)"
echo "install-deps: ok"
