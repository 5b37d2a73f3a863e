# Sorting in a real terminal: a new user creates a list of names and towns,
# then sorts it through list maintenance by last name and then first name,
# first rising, then with the last name falling. After each sort every record
# of the file is, byte for byte, the block the record had before, in the new
# order, and the header still counts five records.
source "$(dirname "$0")/lib.sh" "$@"
P=$(printf '%q' "$RX_PROGRAM")

byte_at() { od -A n -t u1 -j "$2" -N 1 "$1" | tr -d ' '; }
# record FILE K: the 512-byte block of record K (file record K + 1).
record() { dd if="$1" bs=512 skip=$(($2 + 1)) count=1 status=none; }

rx_start_shell TERM=tmux-256color "$P; echo SHELL-AGAIN"
rx_to_main_menu

# The list PEOPLE: NAME and TOWN, five records.
rx_type "1"
rx_keys Enter
rx_wait_for "Name a new list"
rx_type "people"
rx_keys Enter
rx_type "2"
rx_keys Enter
rx_wait_for "Enter accepts the form."
rx_keys Enter
rx_wait_for "Name the fields of the new list."
for field in name town; do
    rx_type "$field"
    rx_keys Enter
done
rx_wait_for "To correct a name, type its number"
rx_keys Enter
rx_wait_for "New records"
people=("JOHN SMITH|PARIS" "ann baker|ROME" "ZED SMITH|OSLO" "AMY SMITH|ROME" "Bob Baker|PARIS")
for ((k = 0; k < ${#people[@]}; k++)); do
    IFS='|' read -r name town <<<"${people[$k]}"
    rx_type "$name"
    rx_keys Enter
    rx_type "$town"
    rx_keys Enter
    rx_wait_for "The form is complete."
    if ((k + 1 < ${#people[@]})); then
        rx_keys Enter
        rx_wait_gone "The form is complete."
    else
        rx_keys F10
        rx_wait_for "Your choice:"
    fi
done
file="$ROSTERIX_HOME/B/PEOPLE.DOC"
[ -f "$file" ] || rx_fail "PEOPLE.DOC was not written"
cp "$file" "$RX_TMP/before.doc"

# sort_people DIRECTION-KEYS: list maintenance 5 on PEOPLE with the keys NAME
# and NAME, the first of them counted from the right; DIRECTION-KEYS are the
# keys pressed in the directions before F10.
sort_people() {
    rx_type "4"
    rx_keys Enter
    rx_wait_for "List maintenance"
    rx_type "5"
    rx_keys Enter
    rx_wait_for "Type the name of the list"
    rx_type "people"
    rx_keys Enter
    rx_wait_for "Enter accepts the form."
    rx_keys Enter
    rx_wait_for "Sort a list by up to three fields"
    rx_wait_for "NAME"
    rx_keys F4
    rx_keys F4
    rx_keys F10
    rx_wait_for "Each key sorts in rising order"
    local key
    for key in "$@"; do rx_keys "$key"; done
    rx_keys F10
    rx_wait_for "Each key sorts by one word of its field"
    rx_keys F4 # key 1: the last word, counted from the right
    rx_keys F10
    rx_wait_for "List maintenance"
    rx_keys Escape
    rx_wait_for "Your choice:"
}

# expect_order K...: record i of the file is the block of record K_i before.
expect_order() {
    local i=1 k
    [ "$(byte_at "$file" $((0x1FC)))" = 5 ] || rx_fail "the header does not count five records"
    [ "$(stat -c %s "$file")" = $((7 * 512)) ] || rx_fail "the file is not a header and five records"
    for k in "$@"; do
        cmp -s <(record "$file" "$i") <(record "$RX_TMP/before.doc" "$k") ||
            rx_fail "record $i is not the record $k of before (order $*)"
        i=$((i + 1))
    done
}

# BAKER: ann, Bob; SMITH: AMY, JOHN, ZED.
sort_people
expect_order 2 5 4 1 3
# The last name falling, the first name still rising: SMITH first.
sort_people F4
expect_order 4 1 3 2 5
rx_pass
