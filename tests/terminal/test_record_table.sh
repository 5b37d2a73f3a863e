# The table of the list in a real terminal, with a full list of 254 records of
# ten fields, once with the whole memory and once with the least (a record
# cache of a few records): F9 from Change records, the changed value shown
# before it is saved, paging, the jump by typing, Enter on record 200 shows
# record 200 in the form, Esc back to the record the table came from, and F10
# saves the change.
source "$(dirname "$0")/lib.sh" "$@"
P=$(printf '%q' "$RX_PROGRAM")

csv="$RX_TMP/full.csv"
{
    echo "NAME,STREET,TOWN,COUNTY,POSTCODE,PHONE,EMAIL,JOINED,ROLE,NOTE"
    for ((k = 1; k <= 254; k++)); do
        printf 'Member %03d,%d Long Street Name,Town %d,County %d,PC%03d 1AA,0117 %04d,m%d@club.example,2026-01-01,Volunteer,Note for member %d\n' \
            "$k" "$k" "$k" "$k" "$k" "$k" "$k" "$k"
    done
} >"$csv"

for kb in 592 150; do
    rm -rf "$ROSTERIX_HOME"
    "$RX_PROGRAM" import "$csv" --name FULL >/dev/null 2>&1 || rx_fail "import of the full list"

    rx_start_shell TERM=tmux-256color ROSTERIX_MEMORY_KB=$kb "$P; echo SHELL-AGAIN"
    rx_to_main_menu
    rx_type "4"
    rx_keys Enter
    rx_wait_for "List maintenance"
    rx_type "1"
    rx_keys Enter
    rx_wait_for "Type the name of the list"
    rx_type "full"
    rx_keys Enter
    rx_wait_for "Enter accepts the form."
    rx_keys Enter
    rx_wait_for "Choose the fields you want to change."
    rx_keys F6 F10
    rx_wait_for "Member 001"

    # A change not yet saved shows in the table.
    rx_keys End
    rx_type " X"
    rx_keys F9
    rx_wait_for "Table of the list"
    rx_expect_text "No. NAME"
    rx_expect_text "  1  Member 001 X"
    rx_expect_row 24 "  Record   1 of 254      * deleted        Jump:"
    rx_keys PgDn PgDn
    rx_wait_for "Record  35 of 254"
    rx_expect_text "Member 035"
    rx_keys C-End
    rx_wait_for "Record 254 of 254"
    rx_expect_text "254  Member 254"

    # Left and Right bring the further fields.
    rx_expect_no_text "NOTE"
    for _ in 1 2 3 4 5 6; do rx_keys Right; done
    rx_wait_for "NOTE"
    rx_keys Left Left Left Left Left Left
    rx_wait_for "No. NAME"

    # Typing jumps to the next record whose first field begins so; Backspace
    # takes letters back.
    rx_type "member 005"
    rx_wait_for "Record   5 of 254"
    rx_expect_text "Jump: MEMBER 005"
    rx_keys BSpace BSpace BSpace
    rx_wait_gone "Jump: MEMBER 005"
    rx_expect_row 24 "  Record   5 of 254      * deleted        Jump: MEMBER"
    rx_type "200"
    rx_wait_for "Record 200 of 254"
    rx_expect_text "Jump: MEMBER 200"
    rx_keys Enter
    rx_wait_for "Record: 200"
    rx_expect_text "Member 200"

    # Esc goes back to the record the table came from.
    rx_keys F9
    rx_wait_for "Table of the list"
    rx_keys Down Down
    rx_wait_for "Record 202 of 254"
    rx_keys Escape
    rx_wait_for "Record: 200"
    rx_expect_no_text "Table of the list"

    # The help of the table, and back.
    rx_keys F9
    rx_wait_for "Table of the list"
    rx_keys F1
    rx_wait_for "jump to the next record whose first field begins"
    rx_keys Escape
    rx_wait_for "Record 200 of 254"
    rx_keys Escape
    rx_wait_for "Record: 200"

    # The list is full: a message says so when the browse ends.
    rx_keys F10
    rx_wait_for "No more records can be added to this list"
    rx_keys Space
    rx_wait_for "Return to the main menu"
    rx_type "6"
    rx_keys Enter
    rx_wait_for "Leave the program"
    rx_leave_to_shell

    got=$("$RX_PROGRAM" export FULL | sed -n 2p)
    case "$got" in
    "Member 001 X,"*) ;;
    *) rx_fail "at $kb KB the saved record 1 is: $got" ;;
    esac
done
rx_pass
