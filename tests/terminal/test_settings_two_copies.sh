# Two copies of the program on one home, each in its own window: the second
# saves colour scheme 4; the first, which read the settings before that, then
# tries to save scheme 7 and is told that the other copy's save is kept. The
# settings file still holds 4, and a copy started afresh saves 7.
source "$(dirname "$0")/lib.sh" "$@"
P=$(printf '%q' "$RX_PROGRAM")

scheme() { od -A n -t u1 -j 6 -N 1 "$ROSTERIX_HOME/A/ROSTERIX.SYS" | tr -d ' '; }

# save_scheme N: main menu 6, scheme N, the rest as it is, saved.
save_scheme() {
    rx_type 6
    rx_keys Enter
    rx_wait_for "Colour scheme (1 to 9)"
    rx_keys BSpace
    rx_type "$1"
    rx_keys Enter Enter Enter
    rx_wait_for "To change an item"
    rx_keys Enter
}

rx_start_rosterix TERM=tmux-256color
rx_to_main_menu
rx_tmux new-window -t rx:1 "exec env TERM=tmux-256color $P"
RX_TARGET="rx:1.0"
rx_to_main_menu
save_scheme 4
rx_wait_for "Your choice:"
[ "$(scheme)" = 4 ] || rx_fail "the second copy's scheme 4 was not saved"

RX_TARGET="rx:0.0"
save_scheme 7
rx_wait_for "Another copy of the program saved the settings after"
rx_expect_text "Its settings are kept: yours"
[ "$(scheme)" = 4 ] || rx_fail "the first copy saved over the second's settings"
rx_keys Enter
rx_wait_for "Your choice:"

# Started afresh, the first copy reads scheme 4 and saves over it.
rx_type 7
rx_keys Enter
rx_type 2
rx_keys Enter
rx_start_rosterix TERM=tmux-256color
rx_to_main_menu
save_scheme 7
rx_wait_for "Your choice:"
[ "$(scheme)" = 7 ] || rx_fail "a fresh copy's scheme 7 was not saved"
rx_pass
