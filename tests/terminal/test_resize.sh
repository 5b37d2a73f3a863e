# A terminal below 80x25 gets a notice and nothing else; once it is large enough
# the screen comes back whole from video memory. Resizes never reach the
# program as keys, and keys typed during the notice are dropped.
source "$(dirname "$0")/lib.sh" "$@"
keyecho=$(rx_helper keyecho)
notice="80 columns by 25 rows."

for term in tmux-256color screen; do
    # Too small from the start.
    rx_start -x 70 -y 20 TERM=$term "$keyecho"
    rx_wait_for "$notice"
    rx_expect_text "(now 70 x 20)"
    rx_expect_no_text "keyecho:"
    [ "$(rx_format '#{cursor_flag}')" = 0 ] || rx_fail "the cursor shows over the notice"
    rx_keys x
    rx_resize 80 24
    rx_wait_for "(now 80 x 24)"
    rx_resize 80 25
    rx_wait_for "keyecho:"
    rx_expect_no_text "$notice"
    rx_expect_row 1 "REVERSE UNDERLINE BRIGHT BLINK YELLOWONBLUE HIDDEN NORMAL"
    rx_expect_no_text "KEY 0001"
    [ "$(rx_format '#{cursor_x},#{cursor_y},#{cursor_flag}')" = "22,24,1" ] ||
        rx_fail "the cursor is not back at its cell"
    rx_keys a
    rx_wait_for "KEY 0001 ch=61 ext=00"

    # Shrunk while running, then enlarged: everything shown before is back.
    rx_resize 79 25
    rx_wait_for "$notice"
    rx_expect_no_text "KEY 0001"
    rx_resize 90 30
    rx_wait_for "KEY 0001 ch=61 ext=00"
    rx_expect_row 0 "keyecho: press keys; Ctrl-X ends"
    rx_expect_row 2 "┌─┐│└┘═║ é ░▒▓█ ☺   GLYPHS"
    rx_expect_no_text "$notice"
    rx_keys b
    rx_wait_for "KEY 0002 ch=62 ext=00"
done
# 80x24, the default of most terminals: the program asks once for 80x25; where
# the terminal does not grow (tmux), the notice says how to resize and that
# Ctrl-C ends the program, which then gives the shell its terminal back.
out="$RX_TMP/output"
T=$(printf '%q' "$RX_TMP")
rx_start_shell -y 24 TERM=tmux-256color \
    "read -r go; stty -g >$T/before; $(printf '%q' "$keyecho"); echo \"status \$?\"; stty -g >$T/after"
rx_record_output "$out"
rx_keys Enter
rx_wait_for "$notice"
rx_expect_text "(now 80 x 24)"
rx_expect_text "Ctrl-C ends the program; lists keep their last saved state."
rx_wait_output "$out" '\033[8;25;80t'
rx_keys C-c
rx_wait_for "status 130"
rx_expect_text "Rosterix ended by Ctrl-C."
[ "$(grep -c $'\e\\[8;' "$out")" = 1 ] || rx_fail "the size was asked for more than once"
cmp -s "$RX_TMP/before" "$RX_TMP/after" || rx_fail "terminal modes not restored"
rx_pass
