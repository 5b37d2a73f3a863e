# The utilities menu in a real terminal: a new user creates two lists, appends
# the second to the first, copies the first, renames the copy, moves it to
# drive C and deletes the second list; each step is checked on disk.
source "$(dirname "$0")/lib.sh" "$@"
P=$(printf '%q' "$RX_PROGRAM")

byte_at() { od -A n -t u1 -j "$2" -N 1 "$1" | tr -d ' '; }
# The file without its first 8 bytes (the list name in the header).
after_name() { tail -c +9 "$1" | md5sum; }

mkdir -p "$RX_TMP/c"
rx_start_shell TERM=tmux-256color ROSTERIX_DRIVE_C="$RX_TMP/c" "$P; echo SHELL-AGAIN"
rx_to_main_menu

# create_list NAME FIELD... then RECORD... each as "value|value|..."; the last
# record ends the entry with F10.
create_list() {
    local name=$1 count=$2
    shift 2
    rx_type "1"
    rx_keys Enter
    rx_wait_for "Name a new list"
    rx_type "$name"
    rx_keys Enter
    rx_type "$count"
    rx_keys Enter
    rx_wait_for "Enter accepts the form."
    rx_keys Enter
    rx_wait_for "Name the fields of the new list."
    local i
    for ((i = 0; i < count; i++)); do
        rx_type "$1"
        rx_keys Enter
        shift
    done
    rx_wait_for "To correct a name, type its number"
    rx_keys Enter
    rx_wait_for "New records"
    local value values
    while [ $# -gt 0 ]; do
        IFS='|' read -r -a values <<<"$1"
        for value in "${values[@]}"; do
            rx_type "$value"
            rx_keys Enter
        done
        rx_wait_for "The form is complete."
        shift
        if [ $# -eq 0 ]; then
            rx_keys F10
            rx_wait_for "Your choice:"
        else
            rx_keys Enter
            rx_wait_gone "The form is complete."
        fi
    done
}

# A name typed over the one the field shows, the rest of which is deleted.
name_field() {
    rx_type "$1"
    rx_keys DC DC DC DC DC DC DC DC Enter
}

# utility DIGIT TITLE: opens a file utility from the utilities menu.
utility() {
    rx_type "$1"
    rx_keys Enter
    rx_wait_for "$2"
}
# The form accepted at the final question; back at the utilities menu.
accept() {
    rx_wait_for "Enter accepts the form."
    rx_keys Enter
    rx_wait_for "Return to the main menu"
}

create_list club 2 name town "Ann|Leeds" "Bob|York"
create_list extra 3 name town phone "Cat|Hull|555"
B="$ROSTERIX_HOME/B"
extra_before=$(md5sum <"$B/EXTRA.DOC")

rx_type "5"
rx_keys Enter
rx_wait_for "Return to the main menu"

# Append EXTRA to CLUB: its record takes CLUB's two fields, the phone is dropped.
utility 2 "Add the records of one list to the end of another."
name_field club
name_field extra
accept
[ "$(stat -c %s "$B/CLUB.DOC")" = $((5 * 512)) ] || rx_fail "CLUB.DOC is not a header and three records"
[ "$(byte_at "$B/CLUB.DOC" $((0x1FC)))" = 3 ] || rx_fail "CLUB.DOC does not count three records"
record=$(od -A n -c -j $((4 * 512 + 90)) -N 64 "$B/CLUB.DOC" | tr -d ' \n')
case "$record" in
*NAME*Cat*TOWN*Hull*) ;;
*) rx_fail "record 3 does not hold NAME Cat, TOWN Hull: $record" ;;
esac
case "$record" in *PHONE* | *555*) rx_fail "record 3 keeps the dropped field: $record" ;; esac
[ "$(md5sum <"$B/EXTRA.DOC")" = "$extra_before" ] || rx_fail "the appended list changed"

# Copy CLUB to SPARE on the same drive: the same file under the new name.
utility 4 "Copy a list under a new name, or to another drive."
name_field club
name_field spare
accept
head -c 8 "$B/SPARE.DOC" | grep -q "^SPARE   $" || rx_fail "the copy does not carry its name"
[ "$(after_name "$B/SPARE.DOC")" = "$(after_name "$B/CLUB.DOC")" ] || rx_fail "the copy differs"
club=$(after_name "$B/CLUB.DOC")

# Rename SPARE to RESERVE in place.
utility 3 "Give a list a new name."
name_field spare
name_field reserve
accept
[ ! -e "$B/SPARE.DOC" ] || rx_fail "SPARE.DOC is still there after the rename"
head -c 8 "$B/RESERVE.DOC" | grep -q "^RESERVE $" || rx_fail "the renamed list keeps its old name"
[ "$(after_name "$B/RESERVE.DOC")" = "$club" ] || rx_fail "the rename changed the records"

# Move RESERVE to drive C: Up from the new name reaches its drive.
utility 3 "Give a list a new name."
name_field reserve
rx_keys Up
rx_type "c"
rx_keys Enter
name_field moved
accept
[ ! -e "$B/RESERVE.DOC" ] || rx_fail "the old file is still on B after the move"
head -c 8 "$RX_TMP/c/MOVED.DOC" | grep -q "^MOVED   $" || rx_fail "the moved list is not on C"
[ "$(after_name "$RX_TMP/c/MOVED.DOC")" = "$club" ] || rx_fail "the move changed the records"

# Delete EXTRA: the name field starts empty; the data drive is still C, where
# the move went.
utility 5 "Delete a list and all its records from the disk."
rx_wait_stable
rx_row 15 | cut -c 45-52 | grep -q "^ *$" || rx_fail "the name field of delete does not start empty"
rx_keys Up
rx_type "b"
rx_keys Enter
name_field extra
accept
[ ! -e "$B/EXTRA.DOC" ] || rx_fail "EXTRA.DOC is still there after the delete"
[ -e "$B/CLUB.DOC" ] || rx_fail "the delete took another list"
ls -A "$B" "$RX_TMP/c" | grep -q "rx-shadow" && rx_fail "a shadow file was left behind"

rx_type "6"
rx_keys Enter
rx_wait_for "Your choice:"
rx_leave_to_shell
rx_pass
