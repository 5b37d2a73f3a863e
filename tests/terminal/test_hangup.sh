# A terminal that goes away while records are typed or changed: the window
# closed (SIGHUP and the end of the input), SIGTERM, or the keyboard's input
# ended. The program keeps what F10 would keep (a record typed in part counts),
# lets its lists go, writes nothing more to the terminal and ends with the
# signal's status. The lists are compared byte for byte with lists the import
# makes of the same records on drive C.
source "$(dirname "$0")/lib.sh" "$@"

hangup=$(rx_helper hangup)
export TERM=xterm
F1=$'\033OP' F5=$'\033[15~' F6=$'\033[17~' F9=$'\033[20~' F10=$'\033[21~'
mkdir -p "$RX_TMP/csv"

# list NAME CSV-ROWS...: the list NAME on drive B, imported from the rows.
list() {
    local name=$1
    shift
    printf 'name,town\n' >"$RX_TMP/csv/$name.csv"
    printf '%s\n' "$@" >>"$RX_TMP/csv/$name.csv"
    "$RX_PROGRAM" import "$RX_TMP/csv/$name.csv" --drive "${drive:-b}" --replace 2>/dev/null ||
        rx_fail "import of $name"
}

# expect NAME ROWS...: drive B's NAME is what the import makes of the rows, and
# nothing else (no shadow, no lock; the trash of the imports aside) is left on B.
expect() {
    local name=$1
    shift
    mkdir -p "$ROSTERIX_HOME/C"
    rm -f "$ROSTERIX_HOME/C/"*
    drive=c list "$name" "$@"
    local upper=${name^^}
    cmp "$ROSTERIX_HOME/B/$upper.DOC" "$ROSTERIX_HOME/C/$upper.DOC" ||
        rx_fail "$upper.DOC is not the list of: $*"
    local left
    left=$(ls -A "$ROSTERIX_HOME/B" | grep -v "^$upper.DOC\$" | grep -v '^AA.DOC$' | grep -v '^.trash$' || true)
    [ -z "$left" ] || rx_fail "left on drive B: $left"
}


for memory in 592 150; do
    # The window closed in the middle of the second record added.
    rm -f "$ROSTERIX_HOME/B/"*
    list aa 'Zed,York'
    got=$(ROSTERIX_MEMORY_KB=$memory "$hangup" close "$RX_PROGRAM" "$F1" $'2\r' $'aa\r' $'\r' \
        $'Ann\rLeeds\r' $'\r' 'Bob')
    [ "$got" = "signal 1" ] || rx_fail "closed window at $memory KB: the program ended with $got"
    expect aa 'Zed,York' 'Ann,Leeds' 'Bob,'

    # SIGTERM while a record is changed: the change is kept, nothing more is
    # written to the terminal.
    list aa 'Zed,York' 'Yan,Ely'
    got=$(ROSTERIX_MEMORY_KB=$memory "$hangup" term "$RX_PROGRAM" "$F1" $'4\r' $'1\r' $'aa\r' \
        $'\r' "$F6" "$F10" 'Q')
    [ "$got" = "signal 15, 0 bytes after" ] || rx_fail "SIGTERM at $memory KB: $got"
    expect aa 'Qed,York' 'Yan,Ely'
done

# The keyboard's input ends while the first records of a new list are typed:
# the list is there, with them.
rm -f "$ROSTERIX_HOME/B/"*
got=$("$hangup" eof "$RX_PROGRAM" "$F1" $'1\r' $'new\r' $'2\r' $'\r' $'name\rtown\r' $'\r' \
    $'Cy\rHull\r' $'\r' 'Di')
[ "$got" = "signal 1" ] || rx_fail "end of input: the program ended with $got"
expect new 'Cy,Hull' 'Di,'

# An empty record being typed is not kept: the window closed on a fresh form.
rm -f "$ROSTERIX_HOME/B/"*
list aa 'Zed,York'
got=$("$hangup" close "$RX_PROGRAM" "$F1" $'2\r' $'aa\r' $'\r' $'Ann\rLeeds\r' $'\r')
[ "$got" = "signal 1" ] || rx_fail "closed window on an empty form: $got"
expect aa 'Zed,York' 'Ann,Leeds'

# The window closed over a screen the record form opened, after a change: the
# question "Delete this record?" (whose F10 would delete it), the table of the
# list and help. The record stays and the change is kept.
for over in "$F5" "$F9" "$F1"; do
    list aa 'Zed,York' 'Yan,Ely'
    got=$("$hangup" close "$RX_PROGRAM" "$F1" $'4\r' $'1\r' $'aa\r' $'\r' "$F6" "$F10" 'Q' "$over")
    [ "$got" = "signal 1" ] || rx_fail "closed window over ${over#?}: $got"
    expect aa 'Qed,York' 'Yan,Ely'
done

# The window closed over message 106, a record too long to store: that record
# keeps the values it had, and the change to record 1 is saved.
x40=xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx
{
    echo F1,F2,F3,F4,F5,F6,F7,F8,F9,F10
    for r in 1 2; do
        for f in 1 2 3 4 5 6 7 8 9; do printf '%s,' "$r${x40:1}"; done
        echo "$r${x40:1}"
    done
} >"$RX_TMP/csv/full.csv"
"$RX_PROGRAM" import "$RX_TMP/csv/full.csv" --truncate --replace 2>/dev/null || rx_fail "import of FULL"
before=$("$RX_PROGRAM" export full)
down=$'\033[B'
got=$("$hangup" close "$RX_PROGRAM" "$F1" $'4\r' $'1\r' $'full\r' $'\r' "$F6" "$F10" 'Q' $'\033[6~' \
    "$down$down$down$down$down$down$down$down$down" $'\033[F' 'abc' $'\033[6~')
[ "$got" = "signal 1" ] || rx_fail "closed window over message 106: $got"
[ "$("$RX_PROGRAM" export full)" = "$(sed '2s/^1/Q/' <<<"$before")" ] ||
    rx_fail "closed window over message 106: the list is not the one with record 1 changed"

echo "hang-up: pass"
