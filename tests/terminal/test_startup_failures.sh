# Start-up failures of the real program: each writes exactly one line to
# standard output and ends before any screen, leaving the files as they were.
source "$(dirname "$0")/lib.sh" "$@"

home="$ROSTERIX_HOME"
fresh_home() {
    rm -rf "$home"
    mkdir -p "$home/A" "$home/B"
    cp "$RX_DATA/ROSTERIX.SYS" "$RX_DATA/ROSTERIX.TXT" "$RX_DATA/ROSTERIX.HLP" "$home/A/"
}
# The exact line, and an exit status that is not success.
expect_output() {
    local what=$1 want=$2 got status
    got=$(TERM=dumb "$RX_PROGRAM" </dev/null 2>&1) && status=0 || status=$?
    [ "$got" = "$want" ] || { echo "FAIL ($RX_TEST_NAME): $what: got '$got'" >&2; exit 1; }
    [ "$status" -ne 0 ] || { echo "FAIL ($RX_TEST_NAME): $what: exit status 0" >&2; exit 1; }
}

fresh_home
rm "$home/A/ROSTERIX.TXT"
expect_output "catalogue missing" "ROSTERIX.TXT must be in default drive."
[ ! -e "$home/A/ROSTERIX.TXT" ] || { echo "FAIL: a missing file was recreated" >&2; exit 1; }

fresh_home
old=$(od -A n -t u1 -j 600 -N 1 "$home/A/ROSTERIX.TXT" | tr -d ' ')
printf "\\$(printf '%03o' $((old ^ 1)))" | dd of="$home/A/ROSTERIX.TXT" bs=1 seek=600 conv=notrunc status=none
expect_output "one byte of the catalogue changed" "Data Integrity Error."

fresh_home
rm "$home/A/ROSTERIX.SYS"
expect_output "settings missing" "ROSTERIX.SYS must be in default drive."

fresh_home
printf '\x01' | dd of="$home/A/ROSTERIX.SYS" bs=1 seek=5 conv=notrunc status=none
expect_output "settings of another version" "Incompatible version of ROSTERIX.SYS"

fresh_home
want=$(printf 'System memory configuration too small. \a\nROSTERIX requires at least 150K. ')
got=$(ROSTERIX_MEMORY_KB=149 TERM=dumb "$RX_PROGRAM" </dev/null 2>&1) && status=0 || status=$?
[ "$got" = "$want" ] || { echo "FAIL ($RX_TEST_NAME): memory: got '$got'" >&2; exit 1; }
[ "$status" -ne 0 ] || { echo "FAIL ($RX_TEST_NAME): memory: exit status 0" >&2; exit 1; }
# A terminal that cannot place its cursor is refused on one line, as an
# unknown one is; the program ends before drawing anything.
fresh_home
got=$(TERM=dumb "$RX_PROGRAM" </dev/null 2>&1 || true)
[ "$got" = "Cannot use the terminal of type dumb: set TERM to the terminal's type." ] ||
    { echo "FAIL ($RX_TEST_NAME): TERM=dumb: got '$got'" >&2; exit 1; }

# A home made by an earlier version (its stamp names the catalogue it was
# given) starts with this version's catalogue, and says so on one line; a help
# file changed by hand is kept.
rm -rf "$home"
TERM=dumb "$RX_PROGRAM" </dev/null >/dev/null 2>&1 || true
printf 'an older catalogue' >"$home/A/ROSTERIX.TXT"
printf 'my own help' >"$home/A/ROSTERIX.HLP"
(cd "$home/A" && sha256sum ROSTERIX.TXT >.rosterix-shipped)
got=$(TERM=dumb "$RX_PROGRAM" </dev/null 2>&1 || true)
got=${got%%$'\n'*}
[ "$got" = "Rosterix: ROSTERIX.TXT in $home/A replaced by this version's." ] ||
    { echo "FAIL ($RX_TEST_NAME): upgrade: got '$got'" >&2; exit 1; }
cmp -s "$home/A/ROSTERIX.TXT" "$RX_DATA/ROSTERIX.TXT" || { echo "FAIL: catalogue not replaced" >&2; exit 1; }
[ "$(cat "$home/A/ROSTERIX.HLP")" = "my own help" ] || { echo "FAIL: edited help replaced" >&2; exit 1; }
(cd "$home/A" && sha256sum -c --quiet .rosterix-shipped) || { echo "FAIL: stamp" >&2; exit 1; }
got=$(TERM=dumb "$RX_PROGRAM" </dev/null 2>&1 || true)
case "$got" in *Rosterix:* | *"Data Integrity"*) echo "FAIL: second start: '$got'" >&2; exit 1 ;; esac

# A read fault before the catalogue is loaded (reading /proc/self/mem at offset
# 0 fails with EIO) asks on standard output. An arrow is one key, which
# retries; Esc cancels each block read instead of retrying it for ever. No
# byte of either key is left for the shell.
fresh_home
ln -sf /proc/self/mem "$home/A/ROSTERIX.TXT"
P=$(printf '%q' "$RX_PROGRAM")
rx_start_shell TERM=tmux-256color "$P; stty -icanon min 0 time 0; echo \"left:[\$(od -An -c)]\""
prompt="Drive A: cannot be read. Press any key to retry, Esc to cancel."
rx_wait_for "$prompt"
rx_keys Up
rx_wait_for "$prompt
$prompt"
[ "$(rx_screen | grep -cF "$prompt")" = 2 ] || rx_fail "an arrow counted as more than one key"
rx_keys Escape
until rx_screen | grep -qF "left:"; do
    [ "$(rx_screen | grep -cF "$prompt")" -lt 6 ] || rx_fail "Esc retried the read"
    rx_keys Escape
    rx_wait_stable
done
rx_expect_text "Data Integrity Error."
rx_expect_text "left:[]"
rx_pass
