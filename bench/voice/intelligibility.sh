#!/bin/bash
# How intelligible the voice is, as murml plays it:
#   bench/voice/intelligibility.sh [BUILD_DIR] [CONDITION...]
# A condition is "source" (the fitted words at full quality, before the quantiser), "store"
# (the vocabulary built into murml, heard as `murml WORD` plays it), or NAME=QUANTISER_OPTIONS
# (the words of the recipe quantised with those options, murml-pack's, e.g. "emphasis=--passes
# 0", heard as murml plays them from sound files; murml-voice's own options shape the store
# alone, and --words FILE builds it from another word list, which may give a word the stages
# of its own, such as --dip-db). Default: source, plain sign and store. The
# plain sign, the reference every quantiser is measured against, is the quantiser with each
# of its stages off: no emphasis, no hysteresis, no refinement.
#
# Each condition is scored by three measures, all on 16 kHz renderings padded with 0.3 s of
# silence:
# - plain: pocketsphinx's en-us model restricted to a grammar of the 105 words;
# - adapted: the same after MAP adaptation on the adaptation lines (ordinary words, none of
#   them a test word) rendered through the same channel: engine, quantiser, murml's playback;
#   the mean of MURML_BENCH_LISTENERS reporting listeners (3), each adapted on 300 lines of its
#   own (MURML_BENCH_LINES), with each listener's score in brackets; MURML_BENCH_ADAPT=words
#   has them said word by word instead, with pauses between the words;
# - choosing: the same for MURML_BENCH_CHOOSERS listeners (6) adapted on other lines, none of
#   them a reporting listener's line. They are the ones that choose_words.py picks each word's
#   rendering with, so their score is reported apart and never counts as the store's
#   (MURML_BENCH_SCORE=choosing scores with them alone);
# - stoi: short-time objective intelligibility against the source.
# Prints one table row per condition, and to stderr the words every reporting listener missed;
# the renderings and the adapted listeners stay in MURML_BENCH_WORK if set. The default run
# takes about 25 minutes on 6 cores (MURML_BENCH_JOBS); MURML_BENCH_LISTENERS=1 gives a rougher
# figure in a third of the time.
#
# The same listeners can be tested on other material than the vocabulary's words:
# - MURML_BENCH_WORDS=FILE (index,name,kind,text, as tools/voice/words.csv; held_out.csv beside
#   this script): words that are not in the vocabulary, none of them in any listener's lines,
#   heard with a grammar of FILE's words. The conditions: "source" (the engine's words at full
#   quality, trimmed as --say trims them), "say" (each made by `murml-pack --say`), NAME or
#   NAME=OPTIONS (the engine's words through murml-pack with OPTIONS, as a user packs a
#   recording). Default: source, pack, say.
# - MURML_BENCH_SENTENCES=FILE (a sentence of vocabulary words a line; sentences.txt beside this
#   script): each sentence played as `murml WORD...` plays it, heard with a grammar of any
#   number of vocabulary words in a row, scored as the word error rate in per cent (lower is
#   better). The conditions are the vocabulary's (the store's words, or a word list's through
#   --words, played by one murml as sound files); "source" joins the fitted words at full
#   quality. Default: source, store.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(realpath -m "${1:-$root/build-voice}")
shift || true
conditions=("$@")
other_words=${MURML_BENCH_WORDS:+$(realpath "$MURML_BENCH_WORDS")}
sentences=${MURML_BENCH_SENTENCES:+$(realpath "$MURML_BENCH_SENTENCES")}
[[ -z $other_words || -z $sentences ]] ||
    { echo "MURML_BENCH_WORDS and MURML_BENCH_SENTENCES are two benches: set one" >&2; exit 1; }
if ((${#conditions[@]} == 0)); then
    if [[ -n $other_words ]]; then
        conditions=(source pack say)
    elif [[ -n $sentences ]]; then
        conditions=(source store)
    else
        conditions=(source "plain=--high-pass 0 --low-pass 0 --hysteresis 0 --passes 0" store)
    fi
fi
adaptation_line_count=${MURML_BENCH_LINES:-300}

source "$root/tools/voice/recipe.sh"
source "$here/listener.sh"
# Another engine may be measured in a work directory of its own.
engine=${MURML_BENCH_ENGINE:-$engine}
rate=${MURML_BENCH_RATE:-$rate}
flite_voice=$engine
[[ $engine == espeak-ng ]] && flite_voice=rms  # for the pronunciations of the grammar

packages=(flite sox pocketsphinx pocketsphinx-en-us sphinxtrain sphinxbase-utils python3-numpy
    python3-scipy cmake g++ pkg-config librubberband-dev libsoxr-dev libsndfile1-dev)
[[ $engine == espeak-ng ]] && packages+=(espeak-ng)
grep -q ',festival:' "$root/tools/voice/$word_list" && packages+=(festival festvox-us-slt-hts festvox-kallpc16k)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
((${#missing[@]} == 0)) || apt-get install -y "${missing[@]}"

# MURML_BENCH_BUILT=1: the programs are built already (benches that run side by side). murml
# embeds data/, so after a rebuild of the store leave it unset for the "store" condition.
if [[ -z ${MURML_BENCH_BUILT:-} ]]; then
    cmake -S "$root" -B "$build" -DMURML_VOICE_BUILDER=ON >/dev/null
    cmake --build "$build" --target murml murml-pack murml-voice -j4 >/dev/null
fi
bin=$build/bin

work=${MURML_BENCH_WORK:-$(mktemp -d)}
mkdir -p "$work"
echo "working in $work" >&2

[[ -d $work/vocabulary ]] || make_vocabulary "$root/tools/voice/words.csv" "$flite_voice" "$work/vocabulary"
# A work directory of an earlier bench has the grammar of single words only.
[[ -f $work/vocabulary/sentences.jsgf ]] || sentence_grammar "$work/vocabulary"

# The adaptation lines as the engine says them. Each listener learns from lines of its own
# (reporting listener 0 from lines/, k from lines_k/, choosing listener k from lines_ck/), so
# that a score can be averaged over listeners: one listener's score of a condition scatters by
# several words.
for l in "${all_listeners[@]}"; do
    lines=$(lines_of "$l")
    [[ -f $lines.txt ]] && continue
    /usr/bin/python3 "$here/adaptation_lines.py" "$root/tools/voice/words.csv" "$cmudict" \
        "$adaptation_line_count" "$lines.txt.new" "$lines.dict" "$(seed_of "$l")"
    mkdir -p "$lines"
    k=0
    while read -r line; do
        "$root/tools/voice/say.sh" "$engine" "$rate" text "$line" "$lines/$(printf '%04d' "$k").wav"
        k=$((k + 1))
    done <"$lines.txt.new"
    mv "$lines.txt.new" "$lines.txt"
done
check_disjoint
# A work directory of an earlier bench keeps listener 0's dictionary as adapt.dict.
[[ -f $work/lines.dict ]] || cp "$work/adapt.dict" "$work/lines.dict"

# What the listeners are tested on: the test words (the vocabulary, or MURML_BENCH_WORDS) and
# their grammar. Other words must be new to every listener: neither a word of the vocabulary
# nor one of any listener's lines, which the lines' dictionaries list.
test_words=$root/tools/voice/words.csv
test_vocabulary=$work/vocabulary
words_of() {  # WORDS.csv: the words of the names and texts, in lower case, sorted
    tail -n +2 "$1" | cut -d, -f2,4 | tr -s ', ' '\n' | tr '[:upper:]' '[:lower:]' | sort -u
}
if [[ -n $other_words ]]; then
    test_words=$other_words
    test_vocabulary=$work/vocabulary_$(md5sum <"$other_words" | cut -c1-12)
    [[ -d $test_vocabulary ]] || make_vocabulary "$other_words" "$flite_voice" "$test_vocabulary"
    known=$(
        words_of "$root/tools/voice/words.csv"
        for l in "${all_listeners[@]}"; do cut -d' ' -f1 "$(lines_of "$l").dict"; done
    )
    shared=$(words_of "$other_words" | comm -12 - <(tr '[:upper:]' '[:lower:]' <<<"$known" |
        sort -u) | paste -sd' ')
    if [[ -n $shared ]]; then
        echo "$other_words holds words of the vocabulary or of the listeners' lines: $shared" >&2
        exit 1
    fi
fi
test_count=$(($(wc -l <"$test_words") - 1))

# The listener learns the channel from one of two kinds of material (MURML_BENCH_ADAPT):
# "lines" (the default): each line said as one sentence, quantised in pieces of 1.6 s;
# "words": the lines' words, each said alone, trimmed and quantised on its own, played one
# after the other with 0.3 s pauses, as murml plays a sentence of the vocabulary.
adaptation=${MURML_BENCH_ADAPT:-lines}
[[ $adaptation == words || $adaptation == lines ]] ||
    { echo "MURML_BENCH_ADAPT is words or lines, not $adaptation" >&2; exit 1; }
say_word() {  # ID WORD OUT_DIR: one word of a line, alone, without the silence around it
    local raw
    raw=$(mktemp --suffix .wav)
    "$root/tools/voice/say.sh" "$engine" "$rate" text "$2" "$raw"
    sox -V1 "$raw" "$3/$1.wav" silence 1 0.01 -45d reverse silence 1 0.01 -45d reverse
    rm -f "$raw"
}
export root engine rate
export -f say_word
for l in "${all_listeners[@]}"; do
    lines=$(lines_of "$l")
    [[ $adaptation == lines || -f $lines.words/done ]] && continue
    rm -rf "$lines.words"
    mkdir -p "$lines.words"
    awk '{ for (i = 1; i <= NF; i++) printf "%04d_%02d %s\n", NR - 1, i - 1, $i }' "$lines.txt" |
        xargs -P "$jobs" -n 2 bash -c 'say_word "$1" "$2" "$0"' "$lines.words"
    # The words of a line are told apart by the pauses between them.
    awk '{ s = $1; for (i = 2; i <= NF; i++) s = s " <sil> " $i; print s }' "$lines.txt" \
        >"$lines.words/transcription.txt"
    touch "$lines.words/done"
done

to_16k() { sox -V1 -D "$1" -r 16000 -b 16 -c 1 "$2" pad 0.3 0.3; }
export -f to_16k

# render_packed OPTIONS... -- IN OUT: IN through murml-pack with OPTIONS, played by murml. A
# line longer than a sound file may be is cut into pieces of 1.6 s, packed one by one and
# played one after the other by one murml.
render_packed() {
    local options=()
    while [[ $1 != -- ]]; do options+=("$1"); shift; done
    local in=$2 out=$3 scratch
    scratch=$(mktemp -d)
    sox -V1 "$in" "$scratch/piece.wav" trim 0 1.6 : newfile : restart
    local sounds=() piece
    for piece in "$scratch"/piece*.wav; do
        "$bin/murml-pack" "${options[@]}" "$piece" "$piece.snd" 2>/dev/null || continue
        sounds+=("$piece.snd")
    done
    MURML_AUDIO=wav:"$scratch/heard.wav" "$bin/murml" "${sounds[@]}"
    to_16k "$scratch/heard.wav" "$out"
    rm -rf "$scratch"
}
render_sound_file() {  # IN.snd OUT: a packed sound file as murml plays it
    local scratch
    scratch=$(mktemp -d)
    MURML_AUDIO=wav:"$scratch/heard.wav" "$bin/murml" "$1"
    to_16k "$scratch/heard.wav" "$2"
    rm -rf "$scratch"
}
render_word() {  # NAME OUT: a vocabulary word as `murml NAME` plays it
    render_tokens "$2" "$1"
}
render_tokens() {  # OUT TOKEN...: the tokens as one `murml TOKEN...` plays them
    local out=$1 scratch
    shift
    scratch=$(mktemp -d)
    (cd "$scratch" && MURML_AUDIO=wav:heard.wav "$bin/murml" "$@")
    to_16k "$scratch/heard.wav" "$out"
    rm -rf "$scratch"
}
render_source() { sox -V1 "$1" -r 9322 -t wav - vol 0.7 | sox -V1 -D - -r 16000 -b 16 -c 1 "$2" pad 0.3 0.3; }
# render_words_source WORDS_DIR LINE OUT / render_words_packed OPTIONS... -- WORDS_DIR LINE OUT:
# the words of line LINE (WORDS_DIR/LINE_NN.wav) with 0.3 s between them, at full quality, or
# each packed by murml-pack with OPTIONS and played by one murml with del3 between them.
render_words_source() {
    local scratch parts=() word
    scratch=$(mktemp -d)
    for word in "$1/$2"_*.wav; do
        ((${#parts[@]})) && parts+=("$scratch/pause.wav")
        parts+=("$word")
    done
    sox -V1 -n -r "$(soxi -r "${parts[0]}")" -c 1 -b 16 "$scratch/pause.wav" trim 0 0.3
    sox -V1 "${parts[@]}" "$scratch/line.wav"
    render_source "$scratch/line.wav" "$3"
    rm -rf "$scratch"
}
render_words_packed() {
    local options=()
    while [[ $1 != -- ]]; do options+=("$1"); shift; done
    local scratch tokens=() word name status
    scratch=$(mktemp -d)
    for word in "$2/$3"_*.wav; do
        name=$(basename "$word" .wav)
        status=0
        "$bin/murml-pack" --trim "${options[@]}" "$word" "$scratch/$name.snd" 2>/dev/null || status=$?
        if ((status == 2)); then
            echo "murml-pack does not take ${options[*]} (a word's own stages go in a word list: --words)" >&2
            return 1
        fi
        ((status == 0)) || continue
        ((${#tokens[@]})) && tokens+=(del3)
        tokens+=("$scratch/$name.snd")
    done
    MURML_AUDIO=wav:"$scratch/heard.wav" "$bin/murml" "${tokens[@]}"
    to_16k "$scratch/heard.wav" "$4"
    rm -rf "$scratch"
}
# render_trimmed_source IN OUT: a word at full quality without the engine's silence around it,
# as --say trims it (from and to the first 5 ms 40 dB below the loudest). With that silence
# kept, the listeners adapted at full quality heard a fifth of the other words wrong (79 of
# 103, against 102 trimmed).
render_trimmed_source() {
    local scratch
    scratch=$(mktemp -d)
    sox -V1 "$1" "$scratch/trimmed.wav" norm silence 1 0.005 -40d reverse \
        silence 1 0.005 -40d reverse
    render_source "$scratch/trimmed.wav" "$2"
    rm -rf "$scratch"
}
render_said() {  # TEXT OUT: TEXT made by `murml-pack --say`, played by murml
    local scratch
    scratch=$(mktemp -d)
    if "$bin/murml-pack" --say "$1" "$scratch/said.snd"; then
        render_sound_file "$scratch/said.snd" "$2"
    fi
    rm -rf "$scratch"
}
export bin
export -f render_packed render_sound_file render_word render_tokens render_source \
    render_trimmed_source render_words_source render_words_packed render_said

# render_adaptation KIND DIR LISTENER [OPTIONS...]: listener LISTENER's material through the
# channel into DIR/LLLL.wav; KIND is "source" (full quality) or "packed" (murml-pack with
# OPTIONS, played by murml).
render_adaptation() {
    local kind=$1 out=$2 lines
    lines=$(lines_of "$3")
    shift 3
    if [[ $adaptation == words ]]; then
        local count
        count=$(wc -l <"$lines.txt")
        if [[ $kind == source ]]; then
            seq -f %04g 0 $((count - 1)) | xargs -P "$jobs" -I{} bash -c \
                'render_words_source "$1" "$2" "$3/$2.wav"' _ "$lines.words" {} "$out"
        else
            seq -f %04g 0 $((count - 1)) | xargs -P "$jobs" -I{} bash -c \
                'render_words_packed "${@:4}" -- "$1" "$2" "$3/$2.wav"' _ "$lines.words" {} \
                "$out" "$@"
        fi
    elif [[ $kind == source ]]; then
        printf '%s\0' "$lines"/*.wav | xargs -0 -P "$jobs" -I{} bash -c \
            'render_source "$1" "$2/$(basename "$1")"' _ {} "$out"
    else
        printf '%s\0' "$lines"/*.wav | xargs -0 -P "$jobs" -I{} bash -c \
            'render_packed "${@:3}" -- "$1" "$2/$(basename "$1")"' _ {} "$out" "$@"
    fi
}

# split_store STORE_DIR OUT_DIR: each word of a store as a sound file NNN.snd.
split_store() {
    mkdir -p "$2"
    tail -n +2 "$1/word_offsets.csv" | while IFS=, read -r index name start end; do
        dd if="$1/sample_store.bin" of="$(printf '%s/%03d.snd' "$2" "$index")" bs=1 skip="$start" \
            count=$((end - start + 1)) status=none
    done
}

# The channel a condition's listeners adapt to: KIND (source or packed) and the quantiser
# options; the words of a store do not change it, so each listener is adapted once per channel
# and kept in the work directory.
model_for() {  # KIND LISTENER OPTIONS...: prints the adapted model's directory
    local kind=$1 l=$2 key lines transcription
    shift 2
    key=$(printf '%s\n' "$adaptation" "$kind" "$@" | md5sum | cut -c1-12)
    local model=$work/models/$key/$l
    if [[ ! -f $model/done ]]; then
        rm -rf "$model" "$model.audio"
        mkdir -p "$model.audio"
        render_adaptation "$kind" "$model.audio" "$l" "$@"
        lines=$(lines_of "$l")
        transcription=$lines.txt
        [[ $adaptation == words ]] && transcription=$lines.words/transcription.txt
        adapt "$transcription" "$lines.dict" "$model.audio" "$model"
        rm -rf "$model.audio"
        touch "$model/done"
    fi
    echo "$model"
}

# recordings_for WORDS.csv: the words of the list as their engines say them, made once.
recordings_for() {
    local out
    out=$work/recordings_$(cat "$1" "$root/tools/voice/"{recipe,say,synthesise}.sh | md5sum | cut -c1-12)
    if [[ ! -f $out/done ]]; then
        rm -rf "$out"
        "$root/tools/voice/synthesise.sh" "$1" "$out" "$engine" "$rate"
        touch "$out/done"
    fi
    echo "$out"
}

# score MODEL DIR OUT: what MODEL hears of DIR/words, written to OUT: the test words it heard
# right, or for sentences the word error rate.
score() {
    if [[ -n $sentences ]]; then
        recognise "$1" "$2/words" "$test_vocabulary" "$3" sentences >/dev/null
        /usr/bin/python3 "$here/word_errors.py" "$test_words" "$sentences" "$3"
    else
        recognise "$1" "$2/words" "$test_vocabulary" "$3"
    fi
}

# score_group DIR KIND OPTIONS... -- LISTENER...: the mean of the listeners' scores of DIR/words
# and each one's score in brackets; what listener L heard is in DIR/heard_L.txt.
score_group() {
    local dir=$1 kind=$2 options=() scores=() l model
    shift 2
    while [[ $1 != -- ]]; do options+=("$1"); shift; done
    shift
    (($#)) || { echo "-"; return; }
    # The listeners not yet adapted to this channel are adapted side by side.
    for l in "$@"; do model_for "$kind" "$l" "${options[@]}" >/dev/null & done
    wait
    for l in "$@"; do
        model=$(model_for "$kind" "$l" "${options[@]}")
        scores+=("$(score "$model" "$dir" "$dir/heard_$l.txt")")
    done
    if (($# == 1)); then
        echo "${scores[0]}"
    else
        printf '%s\n' "${scores[@]}" | awk '{ s += $1 } END { printf "%.1f", s / NR }'
        echo " ($(IFS=,; echo "${scores[*]}" | sed 's/,/, /g'))"
    fi
}

# lost_by_all DIR LISTENER...: the words that every one of the listeners missed.
lost_by_all() {
    local dir=$1
    shift
    for l in "$@"; do cat "$dir/heard_$l.txt"; done |
        awk -v n=$# '"w" $1 != $2 { lost[$1]++ } END { for (w in lost) if (lost[w] == n) print w }' |
        sort | while read -r index; do sed -n "$((10#$index + 2))p" "$test_words" | cut -d, -f2; done |
        paste -sd' '
}

# The words of the recipe fitted to the layout at full quality: the source.
recipe_recordings=$(recordings_for "$root/tools/voice/$word_list")
fitted=$recipe_recordings.fitted
if [[ ! -f $fitted/done ]]; then
    rm -rf "$fitted" "$fitted.store"
    mkdir -p "$fitted" "$fitted.store"
    "$bin/murml-voice" "${quantiser_args[@]}" "${builder_args[@]}" --voice "$engine" --pace "$rate" --fitted "$fitted" \
        "$root/tools/voice/$word_list" "$recipe_recordings" "$fitted.store" >/dev/null
    touch "$fitted/done"
fi

# Options of murml-voice that shape the store but not the channel; --words is the bench's own:
# the word list (voices, paces, texts, bytes, options per word) to build the condition from.
builder_only="--words"
scoring=${MURML_BENCH_SCORE:-all}  # "choosing": only the choosing listeners, for choose_words.sh

# sentence_indexes: for each sentence, "NNN III...": its number and its words' indexes.
sentence_indexes() {
    awk -F, 'NR == FNR { if (FNR > 1) index_of[$2] = sprintf("%03d", $1); next }
        NF { line = sprintf("%03d", FNR - 1)
             for (i = 1; i <= NF; i++) {
                 if (!($i in index_of)) { print "no vocabulary word: " $i >"/dev/stderr"; exit 1 }
                 line = line " " index_of[$i]
             }
             print line }' "$root/tools/voice/words.csv" FS=' ' "$sentences"
}
# render_sentence FROM DIR NNN III...: sentence NNN, of the words III, played into
# DIR/words/NNN.wav; FROM is "source" (the fitted words joined at full quality), "store" (the
# words as `murml WORD...` says them) or a folder of the words' sound files III.snd.
render_sentence() {
    local from=$1 dir=$2 sentence=$3 files=() i scratch
    shift 3
    case $from in
    source)
        scratch=$(mktemp -d)
        for i; do files+=("$fitted/$i.wav"); done
        sox -V1 "${files[@]}" "$scratch/sentence.wav"
        render_source "$scratch/sentence.wav" "$dir/words/$sentence.wav"
        rm -rf "$scratch"
        ;;
    store)
        for i; do files+=("$(awk -F, -v i=$((10#$i)) 'NR > 1 && $1 == i { print $2 }' \
            "$root/tools/voice/words.csv")"); done
        render_tokens "$dir/words/$sentence.wav" "${files[@]}"
        ;;
    *)
        for i; do files+=("$from/$i.snd"); done
        render_tokens "$dir/words/$sentence.wav" "${files[@]}"
        ;;
    esac
}
export fitted
export -f render_sentence

# render_vocabulary NAME DIR: the vocabulary's words of condition NAME (source, store, or a
# store that murml-voice builds with the channel's and builder's options from words_list) into
# DIR/words/NNN.wav, or with sentences the sentences made of them.
render_vocabulary() {
    local name=$1 dir=$2 from
    case $name in
    source)
        from=source
        [[ -n $sentences ]] || printf '%s\0' "$fitted"/*.wav | xargs -0 -P "$jobs" -I{} bash -c \
            'render_source "$1" "$2/$(basename "$1")"' _ {} "$dir/words"
        ;;
    store)
        from=store
        [[ -n $sentences ]] || tail -n +2 "$root/data/word_offsets.csv" | cut -d, -f1,2 | tr , ' ' |
            xargs -P "$jobs" -n 2 bash -c 'render_word "$3" "$1/$(printf %03d "$2").wav"' _ \
                "$dir/words"
        ;;
    *)
        from=$dir/sounds
        mkdir -p "$dir/store"
        "$bin/murml-voice" "${channel[@]}" "${builder[@]}" --voice "$engine" --pace "$rate" \
            "$words_list" "$(recordings_for "$words_list")" "$dir/store" >"$dir/report.txt"
        split_store "$dir/store" "$dir/sounds"
        [[ -n $sentences ]] || printf '%s\0' "$dir/sounds"/*.snd | xargs -0 -P "$jobs" -I{} bash -c \
            'render_sound_file "$1" "$2/$(basename "$1" .snd).wav"' _ {} "$dir/words"
        ;;
    esac
    if [[ -n $sentences ]]; then
        sentence_indexes | xargs -P "$jobs" -L 1 bash -c 'render_sentence "$0" "$@"' "$from" "$dir"
    fi
}

# other_recordings: the other words as the engine says them, at its own pace, made once.
other_recordings() {
    local out
    out=$work/recordings_$(cat "$test_words" "$root/tools/voice/"{recipe,say}.sh | md5sum | cut -c1-12)
    if [[ ! -f $out/done ]]; then
        rm -rf "$out"
        mkdir -p "$out"
        tail -n +2 "$test_words" | while IFS=, read -r index _ kind text _; do
            "$root/tools/voice/say.sh" "$engine" "$rate" "$kind" "$text" \
                "$(printf '%s/%03d.wav' "$out" "$index")"
        done
        touch "$out/done"
    fi
    echo "$out"
}

# render_other_words NAME DIR: the other words of condition NAME (source, say, or the engine's
# words through murml-pack with the channel's options) into DIR/words/NNN.wav.
render_other_words() {
    local name=$1 dir=$2 said
    said=$(other_recordings)
    case $name in
    source)
        printf '%s\0' "$said"/*.wav | xargs -0 -P "$jobs" -I{} bash -c \
            'render_trimmed_source "$1" "$2/$(basename "$1")"' _ {} "$dir/words"
        ;;
    say)
        tail -n +2 "$test_words" | cut -d, -f1,4 | tr , ' ' | while read -r index text; do
            printf '%03d\0%s\0' "$index" "$text"
        done | xargs -0 -n 2 -P "$jobs" bash -c 'render_said "$2" "$0/$1.wav"' "$dir/words"
        ;;
    *)
        printf '%s\0' "$said"/*.wav | xargs -0 -P "$jobs" -I{} bash -c \
            'render_packed "${@:3}" -- "$1" "$2/$(basename "$1")"' _ {} "$dir/words" "${channel[@]}"
        ;;
    esac
}

# Each kind of material has conditions of its own: "source" of the other words is not the
# vocabulary's.
out_of=/$test_count material=
[[ -n $other_words ]] && material=words_$(md5sum <"$other_words" | cut -c1-12)/
[[ -n $sentences ]] && out_of=% material=sentences_$(md5sum <"$sentences" | cut -c1-12)/
printf '| condition | reporting listeners | choosing listeners | plain recogniser | STOI |\n'
printf '|---|---|---|---|---|\n'
for condition in "${conditions[@]}"; do
    name=${condition%%=*}
    options=()
    [[ $condition == *=* ]] && read -r -a options <<<"${condition#*=}"
    words_list=$root/tools/voice/$word_list
    channel=() builder=("${builder_args[@]}")
    for ((i = 0; i < ${#options[@]}; i++)); do
        if [[ " $builder_only " == *" ${options[i]} "* ]]; then
            if [[ ${options[i]} == --words ]]; then
                words_list=$(realpath "${options[i + 1]}")
            else
                builder+=("${options[i]}" "${options[i + 1]}")
            fi
            i=$((i + 1))
        else
            channel+=("${options[i]}")
        fi
    done
    dir=$work/conditions/$material$name
    rm -rf "$dir"
    mkdir -p "$dir/words"
    kind=packed
    [[ $name == source ]] && kind=source
    [[ $name == store || $name == say ]] && channel=("${quantiser_args[@]}")
    if [[ -n $other_words ]]; then
        if [[ $name == store || $words_list != "$root/tools/voice/$word_list" ]]; then
            echo "$condition: other words are made by the engine, not from the store" >&2
            exit 1
        fi
        render_other_words "$name" "$dir"
    else
        render_vocabulary "$name" "$dir"
    fi
    choosing=$(score_group "$dir" "$kind" "${channel[@]}" -- "${choosing_listeners[@]}")
    if [[ $scoring == choosing ]]; then
        printf '| %s | | %s%s | | |\n' "$condition" "$choosing" "$out_of"
        continue
    fi
    reporting=$(score_group "$dir" "$kind" "${channel[@]}" -- "${reporting_listeners[@]}")
    plain=$(score "$base_model" "$dir" "$dir/plain.txt")
    if [[ $name == source ]]; then
        stoi=1.000
    elif [[ -n $other_words || -n $sentences ]]; then
        stoi=-  # measured on the vocabulary's words, against their fitted source
    else
        [[ -f $fitted.heard/done ]] || {
            rm -rf "$fitted.heard"
            mkdir -p "$fitted.heard"
            printf '%s\0' "$fitted"/*.wav | xargs -0 -P "$jobs" -I{} bash -c \
                'render_source "$1" "$2/$(basename "$1")"' _ {} "$fitted.heard"
            touch "$fitted.heard/done"
        }
        stoi=$(/usr/bin/python3 "$here/stoi.py" "$fitted.heard" "$dir/words")
    fi
    printf '| %s | %s%s | %s%s | %s%s | %s |\n' "$condition" "$reporting" "$out_of" "$choosing" \
        "$out_of" "$plain" "$out_of" "$stoi"
    [[ -n $sentences ]] ||
        echo "$condition: lost by every reporting listener: $(lost_by_all "$dir" "${reporting_listeners[@]}")" >&2
done
