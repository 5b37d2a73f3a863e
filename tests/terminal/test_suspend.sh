# Ctrl-Z suspends the program as a job of the shell, with the terminal given
# back; fg brings the screen back as it was. Ctrl-Z never reaches the program.
source "$(dirname "$0")/lib.sh" "$@"
keyecho=$(printf '%q' "$(rx_helper keyecho)")

rx_start TERM=tmux-256color PS1='$ ' bash --norc --noprofile -i
rx_wait_for '$'
rx_type "stty -g >$RX_TMP/before; $keyecho"
rx_keys Enter
rx_wait_for "keyecho:"
rx_keys a
rx_wait_for "KEY 0001 ch=61 ext=00"
rx_keys C-z
rx_wait_for "Stopped"
rx_expect_no_text "keyecho:"
[ "$(rx_format '#{alternate_on}')" = 0 ] || rx_fail "still on the alternate screen when stopped"
rx_type "stty -g >$RX_TMP/stopped; fg"
rx_keys Enter
rx_wait_for "KEY 0001 ch=61 ext=00"
rx_expect_row 1 "REVERSE UNDERLINE BRIGHT BLINK YELLOWONBLUE HIDDEN NORMAL"
rx_keys b
rx_wait_for "KEY 0002 ch=62 ext=00"
cmp -s "$RX_TMP/before" "$RX_TMP/stopped" || rx_fail "terminal modes not restored while stopped"
[ "$(rx_format '#{cursor_x},#{cursor_y},#{cursor_flag}')" = "22,24,1" ] ||
    rx_fail "the cursor is not back at its cell"
rx_pass
