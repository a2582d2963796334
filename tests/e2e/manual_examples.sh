#!/bin/bash
# The examples of murml's manual page that need no sound device work as written: the pipes
# and the notification sound, and the crontab line is one that cron runs.
# Run as: manual_examples.sh BUILD/bin
. "$(dirname "$0")/lib/start.sh"
set -o pipefail
page=$here/../../docs/murml.1

# The lines of the page's example blocks, as a shell reads them (roff's escapes undone).
examples=$(awk '/^\.EX/ { on = 1; next } /^\.EE/ { on = 0 } on' "$page" |
    sed -e 's/\\-/-/g' -e 's/\\e/\\/g')

pipes=$(grep -- '| murml$' <<<"$examples")
(($(wc -l <<<"$pipes") >= 2)) || fail "the page has no pipe examples: $examples"
while IFS= read -r line; do
    rm -f pipe.wav
    PATH=$bin:$PATH MURML_AUDIO=wav:pipe.wav bash -c "$line" || fail "'$line': status $?"
    # The examples hold several words: more than a second of sound.
    (($(soxi -s pipe.wav) > 48000)) || fail "'$line' said too little"
done <<<"$pipes"

notification=$(grep -- '^MURML_AUDIO=wav:\$HOME' <<<"$examples")
[[ -n $notification ]] || fail "the page has no notification example"
mkdir -p home/.local/share/sounds
HOME=$work/home PATH=$bin:$PATH bash -c "$notification" || fail "'$notification': status $?"
wav=$(ls home/.local/share/sounds/*.wav)
[[ $(head -c 4 "$wav") == RIFF ]] && (($(soxi -s "$wav") > 24000)) ||
    fail "the notification example made no sound file"

# The crontab line: five time fields, then a command that says the time.
cron=$(grep -E '^[0-9*]+ [0-9*]+ [0-9*]+ [0-9*]+ [0-9*]+ ' <<<"$examples")
[[ $cron == "0 * * * * "*"murml time" ]] || fail "the crontab example: '$cron'"
command=${cron#"0 * * * * "}
# At a fixed time of day: "murml time" on the hour is a short sentence.
PATH=$bin:$PATH MURML_AUDIO=wav:cron.wav faketime "2026-12-22 09:41:00" sh -c "$command" ||
    fail "'$command': status $?"
(($(soxi -s cron.wav) > 48000)) || fail "'$command' did not say the time"
echo "manual examples: ok"
