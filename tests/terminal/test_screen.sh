# How video memory looks on the terminal: attribute bytes in colour and on the
# monochrome adapter, CP437 glyphs with and without a UTF-8 locale, the place of
# the 80x25 screen, the cursor (position, hiding, shape) and the bell. The helper
# shows one sample per attribute on row 1:
#   REVERSE 70h, UNDERLINE 01h, BRIGHT 0Fh, BLINK 87h, YELLOWONBLUE 1Eh, HIDDEN 00h
source "$(dirname "$0")/lib.sh" "$@"
keyecho=$(rx_helper keyecho)
colour_codes='^(3[0-7]|4[0-7]|9[0-7]|10[0-7]|38|48)$'

# Monochrome: forced by NO_COLOR, by ROSTERIX_MONOCHROME=1, or a terminal
# without colours. 70h reverse, 01h underline, 08h bold, 80h blink, 00h hidden,
# and no colour at all.
for setting in "TERM=tmux-256color NO_COLOR=1" "TERM=tmux-256color ROSTERIX_MONOCHROME=1" \
    "TERM=xterm-mono"; do
    # shellcheck disable=SC2086
    rx_start $setting "$keyecho"
    rx_wait_for "keyecho:"
    rx_expect_sgr 1 REVERSE 7
    rx_expect_sgr 1 UNDERLINE 4
    rx_expect_sgr 1 BRIGHT 1
    rx_expect_row 1 "REVERSE UNDERLINE BRIGHT BLINK YELLOWONBLUE        NORMAL"
    if rx_sgr_all | grep -qE "$colour_codes"; then rx_fail "$setting: colour on a monochrome screen"; fi
    case $setting in *xterm-mono*) ;; *) rx_expect_sgr 1 BLINK 5 ;; esac
done

# 256 colours: PC colours by the 16-colour palette, bright foregrounds as 90-97.
rx_start TERM=tmux-256color "$keyecho"
rx_wait_for "keyecho:"
rx_expect_sgr 0 keyecho 97 44
rx_expect_sgr 1 REVERSE 30 47
rx_expect_sgr 1 UNDERLINE 34
rx_expect_sgr 1 YELLOWONBLUE 93 44
rx_expect_sgr 1 BLINK 5
rx_expect_row 1 "REVERSE UNDERLINE BRIGHT BLINK YELLOWONBLUE HIDDEN NORMAL"

# 8 colours: bright foregrounds through bold.
rx_start TERM=screen "$keyecho"
rx_wait_for "keyecho:"
rx_expect_sgr 1 YELLOWONBLUE 1 33 44
rx_expect_sgr 1 BRIGHT 1
rx_expect_sgr 1 REVERSE 30 47

# Glyphs: Unicode in a UTF-8 locale; the line-drawing set (shown by tmux as
# its letters between SO and SI) and ASCII otherwise. Row 2 holds
# DA C4 BF B3 C0 D9 CD BA, 82, B0 B1 B2 DB, 01.
rx_expect_row 2 "┌─┐│└┘═║ é ░▒▓█ ☺   GLYPHS"
rx_start TERM=tmux-256color LANG=C "$keyecho"
rx_wait_for "keyecho:"
rx_expect_row 2 "lqkxmjqx e aaa0 ?   GLYPHS"

# Geometry: the screen at the top-left of a larger window, the bottom-right
# cell written without scrolling the screen.
rx_start -x 100 -y 30 TERM=tmux-256color "$keyecho"
rx_wait_for "keyecho:"
rx_expect_row 0 "keyecho: press keys; Ctrl-X ends"
[ "$(rx_row 24 | cut -c80-)" = "#" ] || rx_fail "the bottom-right cell is not at column 80 of row 25"
rx_start TERM=tmux-256color "$keyecho"
rx_wait_for "keyecho:"
rx_expect_row 0 "keyecho: press keys; Ctrl-X ends"
[ "$(rx_row 24 | cut -c80)" = "#" ] || rx_fail "the bottom-right cell is missing"

# Cursor: placed at (24, 22); Ctrl-V hides it (row 25) and shows it again.
# Ctrl-B switches between block and underline, Ctrl-G rings the bell: both reach
# the terminal as control sequences, seen in its output.
out="$RX_TMP/output"
for term in tmux-256color linux; do
    rx_start TERM=$term "$keyecho"
    rx_wait_for "keyecho:"
    [ "$(rx_format '#{cursor_x},#{cursor_y},#{cursor_flag}')" = "22,24,1" ] ||
        rx_fail "cursor at $(rx_format '#{cursor_x},#{cursor_y},#{cursor_flag}'), expected 22,24,1"
    rx_keys C-v
    rx_wait_for "KEY 0001 ch=16"
    [ "$(rx_format '#{cursor_flag}')" = 0 ] || rx_fail "TERM=$term: row 25 does not hide the cursor"
    rx_keys C-v
    rx_wait_for "KEY 0002 ch=16"
    [ "$(rx_format '#{cursor_flag}')" = 1 ] || rx_fail "TERM=$term: the cursor does not come back"
    rm -f "$out"
    rx_record_output "$out"
    rx_keys C-b
    rx_wait_for "KEY 0003 ch=02"
    if [ $term = linux ]; then block='\033[?6c' underline='\033[?2c'; else block='\033[2 q' underline='\033[4 q'; fi
    rx_wait_output "$out" "$block"
    rx_keys C-b
    rx_wait_for "KEY 0004 ch=02"
    rx_wait_output "$out" "$underline"
    rx_keys C-g
    rx_wait_for "KEY 0005 ch=07"
    rx_wait_output "$out" '\a'
    # At the end the shape is reset to the terminal's default after the last
    # change, also when the cursor is hidden by then.
    if [ $term = linux ]; then reset='\033[?0c'; else reset='\033[0 q'; fi
    rx_keys C-v
    rx_wait_for "KEY 0006 ch=16"
    rx_keys C-x
    rx_wait_exit
    output=$(cat "$out")
    after=${output##*"$(printf "$underline")"}
    [[ "$after" == *"$(printf "$reset")"* ]] || rx_fail "TERM=$term: the cursor shape is not reset at the end"
done
# The underline (overwrite) shape is set for the first screen, before any key.
for term in tmux-256color linux; do
    rm -f "$out"
    rx_start_shell TERM=$term "read -r go; exec $(printf '%q' "$keyecho")"
    rx_record_output "$out"
    rx_keys Enter
    rx_wait_for "keyecho:"
    if [ $term = linux ]; then underline='\033[?2c'; else underline='\033[4 q'; fi
    rx_wait_output "$out" "$underline"
    rx_expect_no_text "KEY 0001"
done
rx_pass
