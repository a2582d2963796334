#!/bin/bash
# Rebuilds the recorded vocabulary in data/ from a text-to-speech engine:
#   tools/voice/build_store.sh [BUILD_DIR]
# Installs what it needs (Debian packages), builds murml-voice, which says the 105 words through
# libflite (festival or espeak-ng say the words the list gives one of their voices, beforehand),
# and records how the store was made in data/voice.txt.
# The same packages give the same bytes.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-voice}

source "$here/recipe.sh"

packages=(flite1-dev cmake g++ pkg-config librubberband-dev libsoxr-dev libsndfile1-dev)
[[ $engine == espeak-ng ]] && packages+=(espeak-ng)
grep -q ',festival:' "$here/$word_list" && packages+=(festival festvox-us-slt-hts festvox-kallpc16k)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "installing ${missing[*]}"
    apt-get install -y "${missing[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/synthesise.sh" "$here/$word_list" "$work/recordings" "$engine" "$rate"

cmake -S "$root" -B "$build" -DMURML_VOICE_BUILDER=ON -DMURML_TESTS=OFF >/dev/null
cmake --build "$build" --target murml-voice -j4 >/dev/null
"$build/bin/murml-voice" "${quantiser_args[@]}" "${builder_args[@]}" --voice "$engine" \
    --pace "$rate" "$here/$word_list" "$work/recordings" "$root/data" \
    >"$work/report.txt"
head -2 "$work/report.txt"

version() { dpkg-query -W -f='${Version}' "$1"; }
{
    echo "# How the recorded vocabulary was made (written by tools/voice/build_store.sh)"
    if [[ $engine == espeak-ng ]]; then
        echo "engine: espeak-ng $(version espeak-ng), voice en-us, $rate words a minute"
    else
        echo "engine: flite $(version flite1-dev) (libflite), voice $engine, duration_stretch $rate, where the word list gives no other"
    fi
    if grep -q ',festival:' "$here/$word_list"; then
        echo "festival: $(version festival), $(version festvox-us-slt-hts) (slt HTS), $(version festvox-kallpc16k) (kal)"
    fi
    echo "words: tools/voice/$word_list (the text or phones, voice, pace, bytes and quantiser options of each word)"
    echo "builder: ${builder_args[*]:-the bytes as the word list gives them, each word stretched to its length}"
    echo "trim: leading and trailing frames 40 dB below the loudest, 15 ms kept"
    echo "time stretch: librubberband $(version librubberband-dev), offline, finer engine, formants kept"
    echo "resampler: libsoxr $(version libsoxr-dev), very high quality, to 1193182/128 Hz"
    grep '^quantiser:' "$work/report.txt"
    echo "sample_store.bin sha256: $(sha256sum "$root/data/sample_store.bin" | cut -d' ' -f1)"
    echo
    echo "# natural length -> stored length, bytes"
    grep -v '^quantiser:' "$work/report.txt"
} >"$root/data/voice.txt"
