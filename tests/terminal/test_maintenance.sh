# List maintenance in a real terminal: create a list, add a field and fill it
# in two records, find a name and step on with F8, change one picked field
# (after a change given up with Esc, which leaves the file alone), delete a
# field; then the file on disk is compared byte for byte with the list file
# format.
source "$(dirname "$0")/lib.sh" "$@"
P=$(printf '%q' "$RX_PROGRAM")

# list_file OUT NAME CREATED UPDATED "FIELD,FIELD" "V,V" ... : a list file as
# the program writes it, one record per value argument.
list_file() {
    local out=$1 name=$2 created=$3 updated=$4 fields=$5
    shift 5
    local count=$# k i
    local -a names values
    IFS=, read -r -a names <<<"$fields"
    : >"$out"
    printf '%-40s' "$name" >>"$out"
    truncate -s $((0x152)) "$out"
    printf 'This list was created by the ROSTERIX! list processor.' >>"$out"
    truncate -s $((0x194)) "$out"
    printf '%s%s' "$created" "$updated" >>"$out"
    truncate -s $((0x1BA)) "$out"
    printf '        ' >>"$out"
    truncate -s $((0x1FC)) "$out"
    printf "\\x$(printf %02x "$count")\\x00\\x01" >>"$out"
    truncate -s $((0x200)) "$out"
    for ((k = 1; k <= count; k++)); do printf "\\x$(printf %02x $((k + 1)))" >>"$out"; done
    truncate -s $((0x300)) "$out"
    printf "\\x$(printf %02x $((count + 1)))\\x00\\x01" >>"$out"
    for ((k = 1; k <= count; k++)); do printf '\x01' >>"$out"; done
    truncate -s 1024 "$out"
    for ((k = 1; k <= count; k++)); do
        IFS=, read -r -a values <<<"$1"
        shift
        printf '\x01\x00\xff\x03\xb3\x31\x2e\x2e\xaf' >>"$out"
        head -c 80 /dev/zero | tr '\0' '.' >>"$out"
        printf '\xae' >>"$out"
        for i in "${!names[@]}"; do
            printf '\xc3%s\xc3\xae%s\xc3\xae' "${names[$i]}" "${values[$i]:-}" >>"$out"
        done
        truncate -s $((1024 + 512 * k)) "$out"
    done
}

# same_file GOT WANT WHAT
same_file() {
    cmp "$1" "$2" >/dev/null || rx_fail "$3: $(cmp "$1" "$2" 2>&1 | head -1)"
}

# open_list NAME: the list-name dialogue of a maintenance function.
open_list() {
    rx_wait_for "Type the name of the list"
    rx_type "$1"
    rx_keys Enter
    rx_wait_for "Enter accepts the form."
    rx_keys Enter
}

maintenance() {
    rx_type "$1"
    rx_keys Enter
}

rx_start_shell TERM=tmux-256color "$P; echo SHELL-AGAIN"
rx_to_main_menu

# The list: NAME and TOWN, three records.
rx_type "1"
rx_keys Enter
rx_wait_for "Name a new list"
rx_type "club"
rx_keys Enter
rx_type "2"
rx_keys Enter
rx_wait_for "Enter accepts the form."
rx_keys Enter
rx_wait_for "Name the fields of the new list."
rx_type "name"
rx_keys Enter
rx_type "town"
rx_keys Enter
rx_wait_for "To correct a name, type its number"
rx_keys Enter
for record in "John Smith:Leeds" "Ann Lee:York" "Mo Smithers:Hull"; do
    rx_wait_for "New records"
    rx_type "${record%%:*}"
    rx_keys Enter
    rx_type "${record#*:}"
    rx_keys Enter
    rx_wait_for "The form is complete."
    if [ "$record" = "Mo Smithers:Hull" ]; then rx_keys F10; else rx_keys Enter; fi
    rx_wait_gone "The form is complete."
done
rx_wait_for "Your choice:"
club="$ROSTERIX_HOME/B/CLUB.DOC"
today=$(date +%m-%d-%y)

rx_type "4"
rx_keys Enter
rx_wait_for "List maintenance"

# Add a field PHONE and fill it in records 1 and 2.
maintenance 2
open_list club
rx_wait_for "How many new fields do you want?"
rx_expect_text "You can add 8 more."
rx_type "1"
rx_keys Enter
rx_wait_for "Type a name for each field"
rx_type "phone"
rx_keys Enter
rx_wait_for "To correct a name, type its number"
rx_keys Enter
rx_wait_for "3 . PHONE"
rx_type "555-1"
rx_keys PgDn
rx_wait_for "Ann Lee"
rx_type "555-2"
rx_keys F10
rx_wait_for "Find a record by a text in one field"

# Find "smi": John Smith, then F8 Mo Smithers, then no further record.
maintenance 4
open_list club
rx_wait_for "Choose the one field to search in"
rx_keys F4
rx_keys F10
rx_wait_for "Type the text to find"
rx_type "smi"
rx_keys Enter
rx_wait_for "F8                find the next record"
rx_expect_text "1 . NAME      John Smith"
rx_keys F8
rx_wait_for "1 . NAME      Mo Smithers"
rx_expect_text "Record: 3"
rx_keys F8
rx_wait_for "No further record holds the text"
rx_keys Space
rx_wait_gone "No further record holds the text"
rx_expect_text "1 . NAME      Mo Smithers"
rx_keys F10
rx_wait_for "Find a record by a text in one field"

# Change the town of record 1, give it up with Esc: the file stays as it was.
cp "$club" "$RX_TMP/before.doc"
maintenance 1
open_list club
rx_wait_for "Choose the fields you want to change."
rx_keys Down
rx_keys F4
rx_keys F10
rx_wait_for "2 . TOWN      Leeds"
rx_type "Derby"
rx_keys PgDn
rx_wait_for "Ann Lee"
rx_keys Escape
rx_wait_for "will be lost"
rx_keys Escape
rx_wait_for "Choose the fields you want to change."
same_file "$club" "$RX_TMP/before.doc" "a change given up reached the file"

# Now keep it: only the picked field is a stop.
rx_keys Down
rx_keys F4
rx_keys F10
rx_wait_for "2 . TOWN      Leeds"
rx_type "Derby"
rx_keys F10
rx_wait_for "Find a record by a text in one field"
list_file "$RX_TMP/want.doc" CLUB "$today" "$today" "NAME,TOWN,PHONE" \
    "John Smith,Derby,555-1" "Ann Lee,York,555-2" "Mo Smithers,Hull,"
same_file "$club" "$RX_TMP/want.doc" "CLUB.DOC after the change"

# Delete TOWN.
maintenance 3
open_list club
rx_wait_for "Mark the fields to delete."
rx_keys Down
rx_keys F4
rx_keys F10
rx_wait_for "Find a record by a text in one field"

list_file "$RX_TMP/want.doc" CLUB "$today" "$today" "NAME,PHONE" \
    "John Smith,555-1" "Ann Lee,555-2" "Mo Smithers,"
same_file "$club" "$RX_TMP/want.doc" "CLUB.DOC after the maintenance"

maintenance 6
rx_wait_for "Your choice:"
rx_leave_to_shell
rx_pass
