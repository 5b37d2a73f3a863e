# The printer sink: a file that jobs are appended to whole, or a command each
# job is fed to; readiness; a failed hand-over (a write that fails, a command
# that ends with a status other than 0) goes to the critical-error prompt,
# where retry hands the whole job over again and a give-up drops it without
# ending the program.
source "$(dirname "$0")/lib.sh" "$@"
printsink=$(rx_helper printsink)
out="$RX_TMP/out"
mkdir -p "$ROSTERIX_HOME"

# sink NAME=VALUE... -- ARG...: runs the helper with its input closed.
sink() {
    local vars=()
    while [ "$1" != -- ]; do vars+=("$1"); shift; done
    shift
    env "${vars[@]}" "$printsink" "$@" </dev/null
}
wait_lines() { # N: polls until the screen holds N non-empty lines
    local deadline=$((SECONDS + RX_TIMEOUT))
    until [ "$(rx_screen | grep -c .)" = "$1" ]; do
        [ $SECONDS -lt $deadline ] || rx_fail "expected $1 prompt lines"
        sleep 0.02
    done
}
expect_bytes() { # FILE PRINTF-FORMAT
    cmp -s "$1" <(printf "$2") || rx_fail "$1 holds $(od -c "$1" | head -3), expected $(printf '%q' "$(printf "$2")")"
}

# A file: appended to, job after job; a zero-byte write sends nothing; NULs
# left out, and kept with ROSTERIX_PRINTER_RAW=1.
[ "$(sink ROSTERIX_PRINTER="$out" -- --ready)" = $'ready=1\ndone' ] || rx_fail "a new file in a writable directory is not ready"
sink ROSTERIX_PRINTER="$out" -- 'ab' --empty --nul 'c' --end 'd' --end >/dev/null
sink ROSTERIX_PRINTER="$out" -- $'\e(s1Q' --nul --end >/dev/null
expect_bytes "$out" 'abcd\033(s1Q'
rm -f "$out"
sink ROSTERIX_PRINTER="$out" ROSTERIX_PRINTER_RAW=1 -- 'ab' --nul 'c' --end >/dev/null
expect_bytes "$out" 'ab\000c'

# The default sink: PRN in the home.
env -u ROSTERIX_PRINTER "$printsink" 'to the home' --end >/dev/null </dev/null
expect_bytes "$ROSTERIX_HOME/PRN" 'to the home'

# A command: one run per job, finished when the job ends; its own output is
# kept off the screen.
rm -f "$out"
result=$(sink ROSTERIX_PRINTER="|sleep 0.2; echo NOISE; cat >>$(printf '%q' "$out")" -- \
    'first' --end 'second' 'job' --end)
expect_bytes "$out" 'firstsecondjob'
rm -f "$out"
sink ROSTERIX_PRINTER="|cat >>$(printf '%q' "$out")" -- 'a' --nul 'b' --end >/dev/null
sink ROSTERIX_PRINTER="|cat >>$(printf '%q' "$out")" ROSTERIX_PRINTER_RAW=1 -- 'c' --nul --end >/dev/null
expect_bytes "$out" 'abc\000'
[ "$result" = "done" ] || rx_fail "the command's output reached the terminal: $result"
[ "$(sink ROSTERIX_PRINTER='| cat >/dev/null' -- --ready)" = $'ready=1\ndone' ] || rx_fail "cat is not ready"

# The command starts with SIGPIPE at its default although the program ignores
# it while it writes, so a pipeline in the command ends when its reader does.
rm -f "$out"
sink ROSTERIX_PRINTER="|grep SigIgn /proc/self/status >$(printf '%q' "$out"); cat >/dev/null" -- 'x' --end >/dev/null
mask=$(awk '{print $2}' "$out")
[ $((16#$mask & 0x1000)) = 0 ] || rx_fail "the printer command starts with SIGPIPE ignored ($mask)"

# Not ready: a command not found, a directory, a file in a missing directory.
for printer in '|no-such-printer-command -o raw' "$RX_TMP" "$RX_TMP/missing/PRN" '|/no/such/lp'; do
    [ "$(sink ROSTERIX_PRINTER="$printer" -- --ready)" = $'ready=0\ndone' ] || rx_fail "'$printer' counts as ready"
done

# Failed writes with nobody to answer: one prompt each, the program goes on (a
# command that has gone gives EPIPE, never SIGPIPE).
for printer in /dev/full '|true'; do
    result=$(sink ROSTERIX_PRINTER="$printer" -- --fill 1000000 --end) || rx_fail "'$printer': the program died ($?)"
    [ "$(printf '%s\n' "$result" | tail -1)" = "done" ] || rx_fail "'$printer': $result"
    [ "$(printf '%s\n' "$result" | grep -c .)" = 2 ] || rx_fail "'$printer': expected one prompt, got: $result"
done

# A command that fails is a printer failure: one prompt, the job fed once.
rm -f "$out"
result=$(sink ROSTERIX_PRINTER="|cat >>$(printf '%q' "$out"); exit 3" -- 'job' --end)
[ "$(printf '%s\n' "$result" | grep -c .)" = 2 ] || rx_fail "a failing command gave no prompt: $result"
expect_bytes "$out" 'job'

# A job that does not fit (a file size limit of 1 KB) is taken out again: the
# file keeps the jobs before it.
printf 'old' >"$out"
result=$( (ulimit -f 1 && sink ROSTERIX_PRINTER="$out" -- --fill 3000 --end)) || rx_fail "the size limit ended the program"
[ "$(printf '%s\n' "$result" | grep -c .)" = 2 ] || rx_fail "a partial job gave no prompt: $result"
expect_bytes "$out" 'old'

# At the keyboard: a retry feeds the failing command the whole job again (a
# second prompt), Esc gives up.
rm -f "$out"
rx_start_shell -x 250 "ROSTERIX_PRINTER=|cat >>$(printf '%q' "$out"); exit 1" "$(printf '%q' "$printsink") 'abc' --end"
wait_lines 1
rx_keys r
wait_lines 2
rx_keys Escape
rx_wait_for "done"
expect_bytes "$out" 'abcabc'

# At the keyboard: retry writes again (the disk is still full: a second
# prompt), Esc gives up.
rx_start_shell -x 250 ROSTERIX_PRINTER=/dev/full "$(printf '%q' "$printsink") 'abc' --end"
wait_lines 1
rx_keys r
wait_lines 2
rx_keys Escape
rx_wait_for "done"
rx_pass
