#!/bin/bash
# What `cmake --install` puts where a package takes it from: the programs, their manual
# pages, the completions for murml, velp and murml-pack (bash, zsh, fish), the desktop entry and its
# icon, and a copyright file that states the MIT
# licence and what the recordings are made with. Run as: install_tree.sh BUILD/bin
set -euo pipefail
bin=$1
build=$(cd "$bin/.." && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$work cmake --install "$build" --prefix /usr >"$work/install.log" ||
    fail "cmake --install: $(cat "$work/install.log")"
root=$work/usr
for f in bin/murml bin/velp bin/murml-pack share/man/man1/murml.1.gz \
    share/man/man1/murml-pack.1.gz share/bash-completion/completions/murml \
    share/bash-completion/completions/velp share/bash-completion/completions/murml-pack \
    share/zsh/site-functions/_murml share/zsh/vendor-completions/_murml \
    share/fish/vendor_completions.d/murml.fish share/fish/vendor_completions.d/velp.fish \
    share/fish/vendor_completions.d/murml-pack.fish \
    share/applications/murmelin.desktop share/icons/hicolor/scalable/apps/murmelin.svg \
    share/doc/murmelin/copyright; do
    [[ -s $root/$f ]] || fail "the install has no $f"
done

# The installed completion works on the installed programs' names.
out=$(bash --norc --noprofile -c ". '$root/share/bash-completion/completions/velp'
    complete -p murml velp; COMP_WORDS=(murml hell); COMP_CWORD=1; _murml; echo \${COMPREPLY[*]}")
grep -qx "complete -F _murml murml" <<<"$out" && grep -qx "complete -F _murml_velp velp" <<<"$out" &&
    grep -qx "hello" <<<"$out" || fail "the installed completion: $out"
out=$(bash --norc --noprofile -c ". '$root/share/bash-completion/completions/murml-pack'
    COMP_WORDS=(murml-pack --s); COMP_CWORD=1; _murml_pack; echo \${COMPREPLY[*]}")
[[ $out == --say ]] || fail "the installed completion of murml-pack: $out"
zsh -f "$here/lib/complete.zsh" "$root/share/zsh/site-functions" "$work/zsh.out" "velp --v" &&
    grep -qx -- "--version" "$work/zsh.out" || fail "the installed zsh completion: $(cat "$work/zsh.out")"
fish_dir=$root/share/fish/vendor_completions.d
out=$(cd "$work" && fish --no-config -c "source $fish_dir/murml.fish; source $fish_dir/velp.fish
    source $fish_dir/murml-pack.fish; complete -C 'murml hell'; complete -C 'velp --v'
    complete -C 'murml-pack --sa'")
grep -q "^hello" <<<"$out" && grep -q "^--version" <<<"$out" && grep -q "^--say" <<<"$out" ||
    fail "the installed fish completion: $out"

# The menu entry passes desktop-file-validate without a word, starts an installed program
# (murml with no argument: the interactive mode) in a terminal, and names the installed icon.
entry=$root/share/applications/murmelin.desktop
out=$(desktop-file-validate "$entry" 2>&1) && [[ -z $out ]] || fail "desktop-file-validate: $out"
field() { sed -n "s/^$1=//p" "$entry"; }
[[ $(field Exec) == murml && -x $root/bin/$(field TryExec) && $(field Terminal) == true ]] ||
    fail "the menu entry does not start murml in a terminal: $(cat "$entry")"
[[ -s $root/share/icons/hicolor/scalable/apps/$(field Icon).svg ]] || fail "no icon $(field Icon)"
python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' \
    "$root/share/icons/hicolor/scalable/apps/$(field Icon).svg" || fail "the icon is no well-formed SVG"

copyright=$root/share/doc/murmelin/copyright
# words the copyright file must hold
must=(
    "License: MIT"
    "Copyright: 2026 The Murmelin developers"
    "Files: data/sample_store.bin"
    "flite"
    "rms (cmu_us_rms)"
    "License: CMU-flite"
    "Permission is hereby granted, free of charge, to any person obtaining a copy"
    "Upstream-Contact: Murmelin developers <"
)
for m in "${must[@]}"; do
    grep -qF -- "$m" "$copyright" || fail "the copyright file lacks '$m'"
done
# (flite's own notice says "All Rights Reserved", in capitals.)
grep -q "All rights reserved" "$copyright" && fail "the copyright file still reserves all rights"
# Every License paragraph is defined once with its text, as Debian's format wants.
for l in MIT CMU-flite; do
    [[ $(grep -A1 -x "License: $l" "$copyright" | grep -c '^ ') -ge 1 ]] ||
        fail "License: $l has no text"
done
grep -qx "Copyright 2026 The Murmelin developers" "$here/../../LICENSE" || fail "LICENSE lacks its copyright line"
echo "install tree: ok"
