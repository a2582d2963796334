#!/bin/sh
# Builds the Debian package and installs it with apt-get on a fresh Debian 12, in a chroot:
# checks that apt resolves its dependencies, that the installed murml speaks into a WAV file
# and that its manual page renders.
#
#   bench/deb_install.sh [BUILD_DIR]      (default build-deb; run as root)
#
# The clean chroot is made once with debootstrap, from the Debian mirror that this machine's
# apt uses, and kept in BUILD_DIR/deb-chroot/clean; every run installs into a fresh copy of it.
# The first run takes minutes.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-deb}
suite=bookworm

if [ "$(id -u)" -ne 0 ]; then
    echo "deb_install.sh makes a chroot and must run as root" >&2
    exit 1
fi
for tool in debootstrap dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "Installing debootstrap and dpkg-dev" >&2
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap dpkg-dev
        break
    fi
done

# The URI of the first enabled apt source that carries the suite itself (not its -updates or
# -security), from deb822 .sources files or one-line sources.list entries.
debian_mirror() {
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk -v suite="$suite" '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && enabled != "no" && (" " suites " ") ~ (" " suite " "))
                    { split(uris, u, " "); print u[1]; found = 1; exit }
                types = ""; uris = ""; suites = ""; enabled = ""
            }
            /^[ \t]*$/ { flush(); next }
            /^[ \t]*#/ { next }
            { key = tolower($1); sub(/^[^:]*:[ \t]*/, "") }
            key == "types:" { types = $0 }
            key == "uris:" { uris = $0 }
            key == "suites:" { suites = $0 }
            key == "enabled:" { enabled = tolower($0) }
            END { if (!found) flush() }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk -v suite="$suite" '
            $1 == "deb" {
                i = 2
                if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                if ($(i + 1) == suite) { print $i; exit }
            }' "$f"
    done
}
mirror=$(debian_mirror | head -n 1)
if [ -z "$mirror" ]; then
    echo "no apt source for $suite found in /etc/apt/sources.list or /etc/apt/sources.list.d" >&2
    exit 1
fi

echo "== building the package in $build" >&2
# Debian's own compiler and linker flags, with every hardening feature.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" --log-level=WARNING -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMURML_TESTS=OFF \
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j 4 >"$build/build.log" 2>&1 || {
    cat "$build/build.log"
    exit 1
}
rm -f "$build"/murmelin_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || {
    cat "$build/cpack.log"
    exit 1
}
deb=$(ls "$build"/murmelin_*.deb)
echo "== $(basename "$deb")" >&2

chroots=$(cd "$build" && pwd)/deb-chroot
clean=$chroots/clean
run=$chroots/run
if [ ! -f "$clean/.complete" ]; then
    echo "== making a clean $suite chroot from $mirror (once)" >&2
    rm -rf --one-file-system "$clean"
    mkdir -p "$chroots"
    debootstrap --variant=minbase "$suite" "$clean" "$mirror" >"$chroots/debootstrap.log" 2>&1 || {
        tail -n 30 "$chroots/debootstrap.log"
        exit 1
    }
    touch "$clean/.complete"
fi

cleanup() {
    if mountpoint -q "$run/proc" 2>/dev/null; then umount "$run/proc"; fi
    rm -rf --one-file-system "$run"
}
trap cleanup EXIT
cleanup
cp -a "$clean" "$run"
mount -t proc proc "$run/proc"
cp "$deb" "$run/tmp/"
cp /etc/resolv.conf "$run/etc/resolv.conf" 2>/dev/null || true

in_chroot() { chroot "$run" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"; }

echo "== apt-get install ./$(basename "$deb")" >&2
in_chroot apt-get update -qq
in_chroot sh -c "cd /tmp && apt-get install -y -q ./$(basename "$deb")" >"$chroots/install.log" 2>&1 || {
    cat "$chroots/install.log"
    exit 1
}
grep -E '^Setting up murmelin|newly installed' "$chroots/install.log" >&2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

echo "== MURML_AUDIO=wav:/tmp/x.wav murml hello" >&2
status=0
in_chroot sh -c 'cd /tmp && MURML_AUDIO=wav:/tmp/x.wav murml hello' || status=$?
[ "$status" -eq 0 ] || fail "murml hello ended with status $status"
wav=$run/tmp/x.wav
[ -f "$wav" ] || fail "murml wrote no WAV file"
bytes=$(wc -c <"$wav")
[ "$(head -c 4 "$wav")" = RIFF ] || fail "x.wav is no WAV file"
# The header is 44 bytes; "hello" lasts about half a second of 48 kHz 16-bit samples.
[ "$bytes" -gt 20000 ] || fail "x.wav holds only $bytes bytes"
echo "   status 0, x.wav $bytes bytes" >&2

echo "== velp and murml-pack start" >&2
status=0
in_chroot velp >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "velp without a file ended with status $status, not 2"
in_chroot murml-pack --help >/dev/null 2>&1 || fail "murml-pack --help failed"

echo "== --help, --version, a pipe, the completions, the menu entry, the copyright file" >&2
for program in murml velp murml-pack; do
    out=$(in_chroot "$program" --help) || fail "$program --help failed"
    printf '%s\n' "$out" | grep -q "^usage: $program" || fail "$program --help: $out"
    out=$(in_chroot "$program" --version) || fail "$program --version failed"
    printf '%s\n' "$out" | grep -qx "$program (Murmelin) [0-9.]*" || fail "$program --version: $out"
done
echo "   $(in_chroot murml --version)" >&2
in_chroot sh -c 'cd /tmp && echo hello, there | MURML_AUDIO=wav:/tmp/pipe.wav murml' ||
    fail "echo hello, there | murml failed"
bytes=$(wc -c <"$run/tmp/pipe.wav")
[ "$bytes" -gt 40000 ] || fail "the pipe gave a WAV of only $bytes bytes"
in_chroot sh -c 'MURML_AUDIO=none murml </dev/null' || fail "murml </dev/null failed"
echo "   echo hello, there | murml: status 0, pipe.wav $bytes bytes; murml </dev/null: status 0" >&2
for program in murml velp; do
    [ -s "$run/usr/share/bash-completion/completions/$program" ] || fail "no completion for $program"
done
for f in zsh/vendor-completions/_murml fish/vendor_completions.d/murml.fish \
    fish/vendor_completions.d/velp.fish applications/murmelin.desktop \
    icons/hicolor/scalable/apps/murmelin.svg; do
    [ -s "$run/usr/share/$f" ] || fail "the package has no /usr/share/$f"
done
out=$(in_chroot bash --norc -c '. /usr/share/bash-completion/completions/murml
    COMP_WORDS=(murml del10); COMP_CWORD=1; _murml; echo ${COMPREPLY[*]}') || fail "the completion failed"
[ "$out" = "del10 del100" ] || fail "murml del10<Tab> offered: $out"
echo "   murml del10<Tab>: $out" >&2
copyright=$run/usr/share/doc/murmelin/copyright
grep -q "^License: MIT" "$copyright" && grep -q "flite" "$copyright" ||
    fail "the copyright file: $(cat "$copyright")"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
case $maintainer in "Murmelin developers <"*">") ;; *) fail "Maintainer: $maintainer" ;; esac
echo "   Maintainer: $maintainer; copyright: $(grep -c '^License:' "$copyright") License paragraphs" >&2

echo "== man murml" >&2
in_chroot apt-get install -y -q --no-install-recommends man-db >"$chroots/man-db.log" 2>&1 || {
    cat "$chroots/man-db.log"
    exit 1
}
for page in murml velp murml-pack; do
    text=$(in_chroot sh -c "MANWIDTH=80 man $page 2>&1 | col -b") || fail "man $page failed"
    printf '%s\n' "$text" | grep -q "^NAME" || fail "man $page rendered no NAME section: $text"
    warnings=$(in_chroot sh -c "zcat /usr/share/man/man1/$page.1.gz | groff -ww -z -t -man 2>&1" || true)
    [ -z "$warnings" ] || fail "man $page: $warnings"
done
in_chroot sh -c 'MANWIDTH=80 man murml | col -b' | head -n 8 >&2
echo "deb_install: ok" >&2
