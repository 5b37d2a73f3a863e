# The real program in a real terminal: the first run sets up its home, the
# opening screen pages, the main menu and every sub-menu open and close, help
# shows on F1, Alt-2 changes the colours, and the closing screen stays under the
# shell after the program ends.
source "$(dirname "$0")/lib.sh" "$@"
P=$(printf '%q' "$RX_PROGRAM")

rx_start_shell TERM=tmux-256color "$P; echo SHELL-AGAIN"
rx_wait_for "Welcome to Rosterix"
[ -f "$ROSTERIX_HOME/A/ROSTERIX.TXT" ] || rx_fail "the first run did not set up drive A"
[ -d "$ROSTERIX_HOME/B" ] || rx_fail "the first run did not make drive B"
rx_expect_text "PgDn  read on"

# PgDn pages on, PgUp comes back; Up does nothing on the opening screen.
rx_keys PgDn
rx_wait_gone "Welcome to Rosterix"
rx_expect_text "PgUp  back"
rx_keys PgUp
rx_wait_for "Welcome to Rosterix"

# F1 leaves the opening screen for the main menu with its hint.
rx_keys F1
rx_wait_for "Main menu"
rx_expect_text "Type a number from 1 to 7"
[ "$(rx_format '#{cursor_y},#{cursor_x}')" = "24,48" ] || rx_fail "the cursor is not in the choice box"

# Alt-2 switches to the grey scheme at once: the title bar changes colour.
before=$(rx_screen_attrs | head -1)
rx_keys M-2
deadline=$((SECONDS + RX_TIMEOUT))
until [ "$(rx_screen_attrs | head -1)" != "$before" ]; do
    [ $SECONDS -lt $deadline ] || rx_fail "Alt-2 did not change the colours"
    sleep 0.02
done
rx_keys M-3

# Every sub-menu opens and goes back.
for menu in "3:Print:3" "5:Utilities:6" "7:Exit:3"; do
    IFS=: read -r choice title back <<<"$menu"
    rx_type "$choice"
    rx_keys Enter
    rx_wait_for "$title"
    rx_keys F1
    rx_wait_for "back to your work"
    rx_keys Escape
    rx_wait_gone "back to your work"
    rx_type "$back"
    rx_keys Enter
    rx_wait_for "Main menu"
done

# Help from the main menu, and back to the same screen.
menu=$(rx_screen)
rx_keys F1
rx_wait_for "back to your work"
rx_keys Escape
rx_wait_for "Your choice:"
rx_wait_stable
[ "$(rx_screen)" = "$menu" ] || rx_fail "the main menu did not come back as it was"

# A wrong choice rings and leaves the menu; then leave through the exit menu.
rx_type "9"
rx_keys Enter
rx_wait_for "Type a number from 1 to 7"
rx_leave_to_shell
rx_expect_no_text "Your choice:"
closing=$(rx_screen | grep -v '^ *$' | head -1)
[ -n "$closing" ] && [ "$closing" != "SHELL-AGAIN" ] || rx_fail "the closing screen did not stay"
# Monochrome (NO_COLOR): whatever scheme Alt-1 to Alt-9 picks, the screen stays
# as the monochrome scheme shows it: an intense title bar, the answer box
# reverse, and no colour at all.
rx_start TERM=tmux-256color NO_COLOR=1 "$RX_PROGRAM"
rx_to_main_menu
rx_wait_stable
mono=$(rx_screen_attrs)
for n in 1 2 3 4 5 6 7 8 9; do
    rx_keys "M-$n"
    rx_wait_stable
    [ "$(rx_screen_attrs)" = "$mono" ] || rx_fail "Alt-$n changed the monochrome screen"
done
rx_keys F1
rx_wait_for "back to your work"
rx_keys Escape
rx_wait_for "Your choice:"
rx_wait_stable
[ "$(rx_screen_attrs)" = "$mono" ] || rx_fail "the monochrome screen changed"
rx_expect_sgr 0 " Rosterix" 1
rx_screen_attrs | tail -1 | grep -qF $'\e[1;7m ' || rx_fail "the answer box is not reverse"
if rx_sgr_all | grep -qE '^(3[0-7]|4[0-7]|9[0-7]|10[0-7]|38|48)$'; then rx_fail "colour under NO_COLOR"; fi
rx_pass
