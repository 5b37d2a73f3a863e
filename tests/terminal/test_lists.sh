# Lists in a real terminal: create a list with three fields and key three
# records; create a second list; then add a fourth record to the first through
# main-menu choice 2, picking it from the directory with F2 and the bar. The
# file on disk holds what was typed, in the list file format.
source "$(dirname "$0")/lib.sh" "$@"
P=$(printf '%q' "$RX_PROGRAM")

byte_at() { od -A n -t u1 -j "$2" -N 1 "$1" | tr -d ' '; }

rx_start_shell TERM=tmux-256color "$P; echo SHELL-AGAIN"
rx_to_main_menu

# create_list NAME FIELD... : records follow with add_record
create_list() {
    rx_type "1"
    rx_keys Enter
    rx_wait_for "Name a new list"
    name_new_list "$@"
}
# name_new_list NAME FIELD... : the rest of the form from the list name on
name_new_list() {
    local name=$1
    shift
    rx_type "$name"
    rx_keys Enter
    rx_type "$#"
    rx_keys Enter
    rx_wait_for "Enter accepts the form."
    rx_keys Enter
    rx_wait_for "Name the fields of the new list."
    local field
    for field in "$@"; do
        rx_type "$field"
        rx_keys Enter
    done
    rx_wait_for "To correct a name, type its number"
    rx_keys Enter
    rx_wait_for "New records"
}
# add_record LAST VALUE... : LAST is "next" (Enter at the check) or "end" (F10)
add_record() {
    local last=$1 value
    shift
    for value in "$@"; do
        rx_type "$value"
        rx_keys Enter
    done
    rx_wait_for "The form is complete."
    if [ "$last" = end ]; then
        rx_keys F10
        rx_wait_for "Your choice:"
    else
        rx_keys Enter
        rx_wait_gone "The form is complete."
    fi
}

create_list club name street town
add_record next "Ann" "High St" "Leeds"
add_record next "Bob" "Low Rd" "York"
add_record end "Cat" "Mill Ln" "Hull"
create_list alpha n
add_record end "only"

club="$ROSTERIX_HOME/B/CLUB.DOC"
[ -f "$club" ] || rx_fail "CLUB.DOC was not written"
[ "$(stat -c %s "$club")" = $((5 * 512)) ] || rx_fail "CLUB.DOC is not a header and three records"
[ "$(byte_at "$club" $((0x1FC)))" = 3 ] || rx_fail "CLUB.DOC does not count three records"

# Choice 2, F2: the directory lists ALPHA then CLUB; Down moves the bar to CLUB,
# whose name the field echoes; F10 takes it.
rx_type "2"
rx_keys Enter
rx_wait_for "Add records"
rx_keys F2
rx_wait_for "Lists on B:"
rx_expect_text "ALPHA"
rx_expect_text "CLUB"
rx_keys Down
rx_wait_for "List name . . . . . . . . . . . . . CLUB"
rx_keys F10 # takes the name and goes on to the final question
rx_wait_gone "Lists on B:"
rx_wait_for "Enter accepts the form."
rx_keys Enter
rx_wait_for "New records"
add_record end "Dan" "New St" "Bath"

[ "$(stat -c %s "$club")" = $((6 * 512)) ] || rx_fail "CLUB.DOC did not grow by one record"
[ "$(byte_at "$club" $((0x1FC)))" = 4 ] || rx_fail "CLUB.DOC does not count four records"
[ "$(byte_at "$club" $((0x300)))" = 5 ] || rx_fail "the last file record in use is not 5"
# Record 4 is file record 5: prefix, then NAME = Dan.
record=$(od -A n -c -j $((5 * 512 + 90)) -N 16 "$club" | tr -d ' \n')
case "$record" in
*NAME*Dan*) ;;
*) rx_fail "record 4 does not hold NAME Dan: $record" ;;
esac
head -c 8 "$club" | grep -q "^CLUB    $" || rx_fail "the header does not carry the list name"

# Drive C has no folder: the form says which folder would hold it. Made while
# the program runs, the folder is taken when the letter is typed again.
rx_wait_for "Your choice:"
rx_type "1"
rx_keys Enter
rx_wait_for "Name a new list"
rx_keys Up
rx_type "c"
rx_keys Enter
rx_wait_for "Drive C is not there"
rx_expect_text "$ROSTERIX_HOME/C"
rx_expect_text "ROSTERIX_DRIVE_C set to any folder"
mkdir "$ROSTERIX_HOME/C"
rx_keys Space
rx_wait_gone "Drive C is not there"
rx_type "c"
rx_keys Enter
name_new_list cee name
add_record end "Eve"
rx_wait_for "Your choice:"
[ -f "$ROSTERIX_HOME/C/CEE.DOC" ] || rx_fail "the list was not made on drive C"

rx_leave_to_shell
rx_pass
