# The display shows every character of the PC's set as its glyph, cell for cell, the
# attributes as colours or by the monochrome rules, and the cursor where the program put it.
set -u
bin=$1
. "$(dirname "$0")/lib/tmux.sh"

glyph_rows() { tmux_screen | head -8; }

# What a PC's screen shows for the codes 0x00-0xFF, 32 to a row, as the probe lays them out.
expected_glyphs() {
    cat <<'GLYPHS'
 ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼|
 !"#$%&'()*+,-./0123456789:;<=>?|
@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_|
`abcdefghijklmnopqrstuvwxyz{|}~⌂|
ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ|
áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐|
└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀|
αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ |
GLYPHS
}

tmux_start 80 25 "$bin/display_probe"
tmux_wait_for "keys read: 0"
if ! diff <(expected_glyphs) <(tmux_screen | head -8); then
    fail "the glyphs differ (above: < expected, > shown)"
fi

# Colours: light grey on black around them, then 0x13 0x31 0x1B 0x3B 0x70 0x0F 0x01 0x00
# 0x4E 0x87, one 'A' each (tmux names each colour once, when it changes). With 256 colours
# they are the fixed cube's entries nearest the PC's shades (#00AAAA is 37, #0000AA 19,
# #AAAAAA 248, #AA0000 124, #555555 240), which themes leave alone, but for a foreground
# whose entry would be less readable than the PC's pair: light cyan #87FFFF on blue and
# #AFFFFF on cyan, yellow #FFFFD7 on red, light grey #AFAFAF on dark grey; with 8 the
# terminal's palette, bold for the bright foregrounds, but light cyan on cyan (0x3B, bold
# cyan on cyan there) bold blue on cyan, apart and as readable.
esc=$'\e'
cube="attributes: ${esc}[38;5;37m${esc}[48;5;19mA${esc}[38;5;19m${esc}[48;5;37mA"
cube+="${esc}[38;5;123m${esc}[48;5;19mA${esc}[38;5;159m${esc}[48;5;37mA${esc}[38;5;16m${esc}[48;5;248mA"
cube+="${esc}[38;5;231m${esc}[48;5;16mA${esc}[38;5;19mA${esc}[38;5;16mA"
cube+="${esc}[38;5;230m${esc}[48;5;124mA${esc}[38;5;145m${esc}[48;5;240mA"
palette="attributes: ${esc}[36m${esc}[44mA${esc}[34m${esc}[46mA${esc}[1m${esc}[36m${esc}[44mA"
palette+="${esc}[34m${esc}[46mA${esc}[0m${esc}[30m${esc}[47mA${esc}[1m${esc}[37m${esc}[40mA${esc}[0m"
palette+="${esc}[34m${esc}[40mA${esc}[30mA${esc}[1m${esc}[33m${esc}[41mA${esc}[0m${esc}[37m${esc}[40mA"
attributes=$(tmux_run capture-pane -p -e -t e2e | sed -n 10p)
case "$attributes" in
"$cube"*) ;;
*) fail "256 colours: $(printf %q "$attributes")" ;;
esac
tmux_start 80 25 "TERM=xterm $bin/display_probe"
tmux_wait_for "keys read: 0"
attributes=$(tmux_run capture-pane -p -e -t e2e | sed -n 10p)
case "$attributes" in
"$palette"*) ;;
*) fail "8 colours: $(printf %q "$attributes")" ;;
esac
# Direct colour, where the emulator says so (COLORTERM) or the terminal's description has the
# RGB or Tc flag: the PC's own shades by their levels, whatever the palette or the cube.
direct="attributes: ${esc}[38;2;0;170;170m${esc}[48;2;0;0;170mA${esc}[38;2;0;0;170m${esc}[48;2;0;170;170mA"
direct+="${esc}[38;2;85;255;255m${esc}[48;2;0;0;170mA${esc}[48;2;0;170;170mA"
direct+="${esc}[38;2;0;0;0m${esc}[48;2;170;170;170mA${esc}[38;2;255;255;255m${esc}[48;2;0;0;0mA"
direct+="${esc}[38;2;0;0;170mA${esc}[38;2;0;0;0mA${esc}[38;2;255;255;85m${esc}[48;2;170;0;0mA"
direct+="${esc}[38;2;170;170;170m${esc}[48;2;85;85;85mA"
cat >"$tmux_dir/flags.ti" <<'TERMINFO'
murml-tc|tmux with Tc,
	Tc, use=tmux-256color,
murml-rgb|tmux with RGB,
	RGB, use=tmux-256color,
TERMINFO
tic -x -o "$tmux_dir/terminfo" "$tmux_dir/flags.ti" || fail "tic cannot build the test's descriptions"
while read -r environment want; do
    environment=${environment//\~/ }
    tmux_start 80 25 "$environment $bin/display_probe"
    tmux_wait_for "keys read: 0"
    attributes=$(tmux_run capture-pane -p -e -t e2e | sed -n 10p)
    case "$want" in
    direct) expected=$direct ;;
    cube) expected=$cube ;;
    none) expected="attributes: AA${esc}[1mAA${esc}[0;7m" ;;
    esac
    case "$attributes" in
    "$expected"*) ;;
    *) fail "$environment: not $want colour: $(printf %q "$attributes")" ;;
    esac
    [ "$(glyph_rows)" = "$(expected_glyphs)" ] || fail "$environment: the glyphs differ"
done <<CASES
COLORTERM=truecolor direct
COLORTERM=24bit~TERM=xterm direct
TERMINFO=$tmux_dir/terminfo~TERM=murml-tc direct
TERMINFO=$tmux_dir/terminfo~TERM=murml-rgb direct
COLORTERM=yes cube
COLORTERM=truecolor~NO_COLOR=1 none
CASES

# With direct colour the program writes the cells itself, and still only those that changed:
# a key read rewrites the count and the key's code and nothing else.
tmux_start 80 25 "COLORTERM=truecolor script -q -f -c '$bin/display_probe' $tmux_dir/direct"
tmux_wait_for "keys read: 0"
sleep 0.2
before=$(stat -c %s "$tmux_dir/direct")
tmux_type x
tmux_wait_for "keys read: 1   last: 2D78"
sleep 0.2
written=$(tail -c +$((before + 1)) "$tmux_dir/direct" | sed $'s/\e\\[[0-9;?]*[A-Za-z@]//g')
[ "$written" = "12D78" ] || fail "direct colour rewrote more than the changed cells: $(printf %q "$written")"
[ "$(tmux_query '#{cursor_x},#{cursor_y},#{cursor_flag}')" = "10,12,1" ] ||
    fail "direct colour: the cursor is not back at row 13, column 11"
# The notice on a small terminal, the page whole again on one that fits and on a larger one
# (nothing left over past the page), and the terminal's colours below the page at the end.
tmux_resize 60 20
tmux_wait_for "This one is 60 x 20"
tmux_screen | grep -qF "keys read" && fail "direct colour: the page shows through the notice"
tmux_resize 80 25
tmux_wait_for "keys read: 1"
[ "$(glyph_rows)" = "$(expected_glyphs)" ] || fail "direct colour: the page is not whole again"
tmux_resize 100 30
tmux_wait_top 8 "$(expected_glyphs)" "direct colour: the page is not whole on a larger terminal"
tmux_keys q
tmux_wait_exit >/dev/null
tmux_run capture-pane -p -e -t e2e | sed -n '2,$p' | grep -q $'\e\\[48;2' &&
    fail "direct colour: the rows below the page keep a background"

tmux_start 80 25 "$bin/display_probe"
tmux_wait_for "keys read: 0"

[ "$(tmux_query '#{cursor_x},#{cursor_y},#{cursor_flag}')" = "10,12,1" ] ||
    fail "cursor not shown at row 13, column 11: $(tmux_query '#{cursor_x},#{cursor_y},#{cursor_flag}')"
# The probe steps the shape to 0x0007 (a block), then to 0x2020 (hidden).
tmux_keys c
tmux_wait_for "last: 2E63"
[ "$(tmux_query '#{cursor_flag}')" = 1 ] || fail "a block cursor is hidden"
tmux_keys c
tmux_wait_for "keys read: 2"
sleep 0.1
[ "$(tmux_query '#{cursor_flag}')" = 0 ] || fail "shape 0x2020 does not hide the cursor"

# The shapes reach the terminal as its cursor styles (DECSCUSR, which tmux's description
# names): 0x0607 a blinking underline, 0x0007 a blinking block; at the end the style that
# the description gives back (its Se: 2, a steady block).
tmux_start 80 25 "script -q -f -c '$bin/display_probe' $tmux_dir/typescript"
tmux_wait_for "keys read: 0"
tmux_keys c
tmux_wait_for "last: 2E63"
tmux_keys q
tmux_wait_exit >/dev/null
styles=$(grep -ao $'\e\\[[0-9] q' "$tmux_dir/typescript" | sed 's/[^0-9]//g' | tr '\n' ' ')
[ "$styles" = "3 1 2 " ] || fail "cursor styles sent: $styles"

# Monochrome (NO_COLOR, video mode 2): no colour; 0x0F intense, 0x70 reverse, 0x01
# underlined, 0x00 invisible.
tmux_start 80 25 "NO_COLOR=1 $bin/display_probe"
tmux_wait_for "keys read: 0"
attributes=$(tmux_run capture-pane -p -e -t e2e | sed -n 10p)
if grep -qE $'\e\\[(3[0-8]|4[0-8]|9[0-7]|10[0-7])m' <<<"$attributes"; then
    fail "colours in monochrome: $(printf %q "$attributes")"
fi
want="attributes: AA${esc}[1mAA${esc}[0;7m${esc}[39m${esc}[49mA${esc}[0;1m${esc}[39m${esc}[49mA"
want+="${esc}[0;4m${esc}[39m${esc}[49mA${esc}[0m${esc}[39m${esc}[49m ${esc}[1mA"
case "$attributes" in
"$want"*) ;;
*) fail "monochrome attributes: $(printf %q "$attributes")" ;;
esac
echo "display glyphs, attributes and cursor: ok"
