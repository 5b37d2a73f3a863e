# Every printable character of code page 437 typed into the record form and
# the search text, from a UTF-8 terminal and from a Latin-1 one: the list file
# holds their CP437 bytes, byte for byte the file an import of the same names
# makes. A character code page 437 lacks (the euro sign, L with stroke, o with
# stroke) and the field mark rings the bell and says in one line that it
# cannot be stored; it is left out.
source "$(dirname "$0")/lib.sh" "$@"
P=$(printf '%q' "$RX_PROGRAM")

# The values as typed (UTF-8 here; a Latin-1 terminal sends them converted)
# and, for the list file, as an import reads them.
TYPED=("José García" "Müller {|}~ Ñandú" "Straße £½«» Ça" "Æsa Ökör Égé")
STORED=("${TYPED[@]}")
# Typed with a character the list cannot hold in the middle: it is left out.
REFUSED_UTF8=("A€B" "CŁD" "E├F")
REFUSED_LATIN1=("AøB" "CÁD" "E®F")
STORED+=("AB" "CD" "EF")

# type_value TEXT: TEXT as the terminal's encoding sends it.
type_value() {
    if [ "$ENCODING" = UTF-8 ]; then
        rx_type "$1"
    else
        local hex
        hex=$(printf '%s' "$1" | iconv -f UTF-8 -t ISO-8859-1 | od -An -tx1 -v)
        # shellcheck disable=SC2086 # one argument per byte
        rx_keys -H $hex
    fi
}

# run_typing LOCALE: keys the list INTL in the program running under LOCALE,
# then finds a value by a text with accents.
run_typing() {
    rx_start_shell TERM=tmux-256color "LANG=$1" "LC_ALL=$1" "LOCPATH=${LOCPATH:-}" \
        "$P; echo SHELL-AGAIN"
    rx_to_main_menu
    rx_type "1"
    rx_keys Enter
    rx_wait_for "Name a new list"
    rx_type "intl"
    rx_keys Enter
    rx_type "1"
    rx_keys Enter
    rx_wait_for "Enter accepts the form."
    rx_keys Enter
    rx_wait_for "Name the fields of the new list."
    # A field name keeps the keyboard's characters: é is not typed.
    type_value "namé"
    rx_keys Enter
    rx_wait_for "To correct a name, type its number"
    rx_keys Enter
    rx_wait_for "New records"
    local value refused
    for value in "${TYPED[@]}"; do
        type_value "$value"
        rx_keys Enter
        rx_wait_for "The form is complete."
        rx_keys Enter
        rx_wait_gone "The form is complete."
    done
    if [ "$ENCODING" = UTF-8 ]; then refused=("${REFUSED_UTF8[@]}"); else refused=("${REFUSED_LATIN1[@]}"); fi
    for value in "${refused[@]}"; do
        type_value "${value:0:2}"
        rx_wait_for "This character cannot be stored in a list, so it is left out."
        [ "$(rx_format '#{window_bell_flag}')" = 1 ] || rx_fail "no bell for '$value'"
        type_value "${value:2}"
        rx_wait_gone "This character cannot be stored in a list"
        rx_keys Enter
        rx_wait_for "The form is complete."
        if [ "$value" = "${refused[-1]}" ]; then break; fi
        rx_keys Enter
        rx_wait_gone "The form is complete."
    done
    rx_keys F10
    rx_wait_for "Your choice:"

    # Find "garcía" in capitals or not: José García (é and É are one letter).
    rx_type "4"
    rx_keys Enter
    rx_wait_for "List maintenance"
    rx_type "4"
    rx_keys Enter
    rx_wait_for "Type the name of the list"
    rx_type "intl"
    rx_keys Enter
    rx_wait_for "Enter accepts the form."
    rx_keys Enter
    rx_wait_for "Choose the one field to search in"
    rx_keys F4
    rx_keys F10
    rx_wait_for "Type the text to find"
    type_value "josÉ garcía"
    rx_keys Enter
    rx_wait_for "F8                find the next record"
    rx_expect_text "Record: 1"
    # A terminal without UTF-8 is shown the letters without their accents.
    if [ "$ENCODING" = UTF-8 ]; then rx_expect_text "1 . NAM       José García"; fi
    rx_expect_text "1 . NAM       Jos"
    rx_keys F10
    rx_wait_for "Find a record by a text in one field"
    rx_keys Escape
    rx_wait_gone "Find a record by a text in one field"
    rx_leave_to_shell
}

# The list an import of the stored values makes, in a home of its own.
expected="$RX_TMP/expected"

{
    echo "NAM"
    printf '"%s"\n' "${STORED[@]}"
} >"$RX_TMP/intl.csv"
ROSTERIX_HOME="$expected" "$RX_PROGRAM" import "$RX_TMP/intl.csv" --name intl >/dev/null ||
    rx_fail "the import of the expected list failed"

check_file() {
    cmp "$ROSTERIX_HOME/B/INTL.DOC" "$expected/B/INTL.DOC" >/dev/null ||
        rx_fail "$1: INTL.DOC differs: $(cmp "$ROSTERIX_HOME/B/INTL.DOC" "$expected/B/INTL.DOC" 2>&1 | head -1)"
}

ENCODING=UTF-8
run_typing C.UTF-8
check_file "UTF-8"

# A Latin-1 locale of its own, since the machine may have none installed.
LOCPATH="$RX_TMP/locales"
mkdir -p "$LOCPATH"
if localedef -i en_US -f ISO-8859-1 "$LOCPATH/en_US.ISO-8859-1" >/dev/null 2>&1 &&
    [ "$(LOCPATH=$LOCPATH LC_ALL=en_US.ISO-8859-1 locale charmap 2>/dev/null)" = ISO-8859-1 ]; then
    rm -rf "$ROSTERIX_HOME"
    ENCODING=ISO-8859-1
    run_typing en_US.ISO-8859-1
    check_file "Latin-1"
else
    echo "SKIP ($RX_TEST_NAME): Latin-1: localedef cannot build en_US.ISO-8859-1 (package locales)"
fi
rx_pass
