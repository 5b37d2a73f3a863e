# The configuration editor in a real terminal: a new colour scheme and another
# printer are saved, and the next start shows them; a memory size saved is in
# the settings file.
source "$(dirname "$0")/lib.sh" "$@"

rx_start_rosterix TERM=tmux-256color
rx_to_main_menu
rx_type 6
rx_keys Enter
rx_wait_for "Colour scheme (1 to 9)"
printer_before=$(rx_row 12 | cut -c45-80)

rx_keys BSpace
rx_type 4
rx_keys Enter
rx_keys F3 Down F10 # the printer taken, the editor goes on to the memory
rx_keys BSpace BSpace BSpace
rx_type 300
rx_keys Enter
rx_wait_for "To change an item"
rx_keys Enter
rx_wait_for "Main menu"

sys="$ROSTERIX_HOME/A/ROSTERIX.SYS"
[ "$(od -A n -t u1 -j 6 -N 1 "$sys" | tr -d ' ')" = 4 ] || rx_fail "scheme 4 not saved"
[ "$(od -A n -t u2 -j 2 -N 2 "$sys" | tr -d ' ')" = 19200 ] || rx_fail "300 KB not saved as 19200"
[ "$(od -A n -t u2 -j 0 -N 2 "$sys" | tr -d ' ')" = 2 ] || rx_fail "printer 2 not saved"

# Leave, start again: the editor shows what was saved.
rx_type 7
rx_keys Enter
rx_type 2
rx_keys Enter
rx_start_rosterix TERM=tmux-256color
rx_to_main_menu
rx_type 6
rx_keys Enter
rx_wait_for "Colour scheme (1 to 9)"
rx_row 10 | grep -q ' 4  Alt-1' || rx_fail "the scheme after a restart: $(rx_row 10)"
rx_row 14 | grep -q ' 300' || rx_fail "the memory after a restart: $(rx_row 14)"
[ "$(rx_row 12 | cut -c45-80)" != "$printer_before" ] || rx_fail "the printer after a restart"

# The printer list shows no text cursor; Esc there keeps the printer field.
rx_keys Enter F3
rx_wait_for "F10 to take the one shown"
rx_wait_stable
[ "$(rx_format '#{cursor_flag}')" = 0 ] || rx_fail "the printer list shows the cursor at $(rx_format '#{cursor_y},#{cursor_x}')"
rx_keys Escape
rx_wait_for "press F3 to choose"
rx_type x
rx_keys F3
rx_wait_for "F10 to take the one shown"
rx_pass
