# Leaving the program: the terminal gets its modes and normal screen back on a
# normal end and on every fatal signal; the closing screen (the rows above the
# cursor) stays visible under the shell; queued keystrokes reach the shell as
# typed input, or the configured command runs instead.
source "$(dirname "$0")/lib.sh" "$@"
keyecho=$(printf '%q' "$(rx_helper keyecho)")
T=$(printf '%q' "$RX_TMP")

# A normal end: modes as before, normal screen, the closing rows without the
# blank rows around them and without the row below the cursor.
rx_start_shell TERM=tmux-256color \
    "stty -g >$T/before; $keyecho; stty -g >$T/after; echo SHELL-AGAIN"
rx_wait_for "keyecho:"
rx_keys C-x
rx_wait_for "SHELL-AGAIN"
rx_expect_row 0 "keyecho closing screen"
rx_expect_row 1 "╔══╗ café"
rx_expect_row 2 "SHELL-AGAIN"
rx_expect_no_text "below the cursor row"
[ "$(rx_format '#{alternate_on}')" = 0 ] || rx_fail "still on the alternate screen"
cmp -s "$RX_TMP/before" "$RX_TMP/after" || rx_fail "terminal modes not restored: $(cat "$RX_TMP/after")"

# Without a UTF-8 locale the closing rows are ASCII.
rx_start_shell TERM=tmux-256color LANG=C "$keyecho; echo SHELL-AGAIN"
rx_wait_for "keyecho:"
rx_keys C-x
rx_wait_for "SHELL-AGAIN"
rx_expect_row 1 "+==+ cafe"

# A terminal without an alternate screen (the Linux console, a VT220) keeps
# the closing screen itself: its rows appear once, those below the cursor are
# cleared, and the shell goes on below them.
for term in linux vt220; do
    rx_start_shell TERM=$term "$keyecho; echo SHELL-AGAIN"
    rx_wait_for "keyecho:"
    rx_keys C-x
    rx_wait_for "SHELL-AGAIN"
    [ "$(rx_screen | grep -c "keyecho closing screen")" = 1 ] || rx_fail "TERM=$term: the closing text is shown twice"
    rx_expect_row 0 "keyecho closing screen"
    rx_expect_row 2 "SHELL-AGAIN"
    rx_expect_no_text "below the cursor row"
done

# Fatal signals: the modes come back and the program dies of the signal.
for signal in TERM INT HUP QUIT SEGV ABRT; do
    rm -f "$RX_TMP/before" "$RX_TMP/after"
    rx_start_shell TERM=tmux-256color \
        "ulimit -c 0; stty -g >$T/before; $keyecho; echo STATUS=\$? >$T/status; stty -g >$T/after; echo SHELL-AGAIN"
    rx_wait_for "keyecho:"
    pid=$(pgrep -P "$(rx_format '#{pane_pid}')" rosterix-keyec) || rx_fail "no helper process"
    kill -s "$signal" "$pid"
    rx_wait_for "SHELL-AGAIN"
    number=$(kill -l "$signal")
    [ "$(cat "$RX_TMP/status")" = "STATUS=$((128 + number))" ] ||
        rx_fail "SIG$signal: $(cat "$RX_TMP/status"), expected death by the signal"
    cmp -s "$RX_TMP/before" "$RX_TMP/after" || rx_fail "SIG$signal: terminal modes not restored"
    [ "$(rx_format '#{alternate_on}')" = 0 ] || rx_fail "SIG$signal: still on the alternate screen"
    [ "$(rx_format '#{cursor_flag}')" = 1 ] || rx_fail "SIG$signal: the cursor stays hidden"
done

# The hand-over pushes W, P, Enter into the terminal's input, where the shell
# reads them as a typed line, neither echoed over the closing rows nor ended by a
# bare carriage return. Where the kernel refuses the push (legacy_tiocsti 0 and
# no privilege), the command runs instead.
# With no program WP on PATH a line says how to name the word processor.
tiocsti=$(cat /proc/sys/dev/tty/legacy_tiocsti 2>/dev/null || echo 1)
rx_start_shell TERM=tmux-256color \
    "$keyecho queue; read -r line; echo \"LINE=[\$line]\""
rx_wait_for "keyecho:"
rx_keys C-x
rx_wait_for "closing screen"
deadline=$((SECONDS + RX_TIMEOUT))
until rx_screen | grep -qE 'LINE=|Could not start'; do
    [ $SECONDS -lt $deadline ] || rx_fail "neither the pushed line nor the command"
    sleep 0.02
done
if rx_screen | grep -qF "LINE="; then
    rx_expect_text "LINE=[WP]"
    rx_expect_text "set ROSTERIX_WP_COMMAND to the command"
else
    [ "$tiocsti" = 0 ] || rx_fail "the push failed although the kernel allows it"
    rx_expect_text 'Could not start the command "WP": set ROSTERIX_WP_COMMAND'
fi

# A configured command runs instead of the push, after the terminal is
# restored; the shell reads only what is typed next.
rx_start_shell TERM=tmux-256color ROSTERIX_WP_COMMAND="echo COMMAND-RAN" \
    "$keyecho queue; read -r line; echo \"LINE=[\$line]\""
rx_wait_for "keyecho:"
rx_keys C-x
rx_wait_for "COMMAND-RAN"
rx_type "typed"
rx_keys Enter
rx_wait_for "LINE=[typed]"

# Under sudo the command runs instead, after the terminal is restored, and
# nothing is pushed: the shell reads only what is typed next.
rx_start_shell TERM=tmux-256color SUDO_USER=someone ROSTERIX_WP_COMMAND="echo COMMAND-RAN" \
    "$keyecho queue; read -r line; echo \"LINE=[\$line]\""
rx_wait_for "keyecho:"
rx_keys C-x
rx_wait_for "COMMAND-RAN"
rx_expect_row 0 "keyecho closing screen"
rx_type "typed"
rx_keys Enter
rx_wait_for "LINE=[typed]"

# A command that cannot be found gets a one-line hint.
rx_start_shell TERM=tmux-256color SUDO_USER=someone ROSTERIX_WP_COMMAND="no-such-word-processor" \
    "$keyecho queue; echo SHELL-AGAIN"
rx_wait_for "keyecho:"
rx_keys C-x
rx_wait_for "SHELL-AGAIN"
rx_expect_text 'Could not start the command "no-such-word-processor"'
rx_pass
