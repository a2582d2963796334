# Helpers for end-to-end tests that listen to what the programs write to a WAV file.

# A plain fail, unless a harness sourced before (the terminal's) has one that tells more.
if ! declare -F fail >/dev/null; then
    fail() {
        echo "FAIL: $*" >&2
        exit 1
    }
fi

# Frames of a WAV file.
wav_frames() { soxi -s "$1"; }

# The byte length of vocabulary word NAME, from the store's offset table (in $data_dir, which
# the test sets).
# shellcheck disable=SC2154
word_bytes() {
    awk -F, -v name="$1" 'NR > 1 && $2 == name { print $4 - $3 + 1 }' "$data_dir/word_offsets.csv"
}

# Timer clocks that a word of NAME lasts at divisor D: n samples take n + 1 ticks.
word_clocks() {
    echo $((($(word_bytes "$1") * 8 + 1) * $2))
}

clocks_to_frames() { echo $(($1 * 48000 / 1193182)); }
ms_to_frames() { echo $(($1 * 48)); }

# Passes when A and B differ by at most T.
assert_near() {
    a=$1 b=$2 t=$3 what=$4
    d=$((a - b))
    [ "${d#-}" -le "$t" ] || fail "$what: $a, expected $b (within $t)"
}
