# Printing in a real terminal: a new user creates a list, then prints a master
# listing and labels 3 across with the ESC/P printer chosen in the list-name
# form, first to a file, then through a command. The file receives the bytes
# of the two jobs, written out here from the printer's control sequences,
# without their NULs; the command, with ROSTERIX_PRINTER_RAW=1, receives them
# exactly, NULs included.
source "$(dirname "$0")/lib.sh" "$@"
P=$(printf '%q' "$RX_PROGRAM")
file_sink="$RX_TMP/printed"
command_sink="$RX_TMP/piped"

# --- The expected bytes ---------------------------------------------------
expected="$RX_TMP/expected"
: >"$expected"
out() { printf "$1" >>"$expected"; }     # a printf format
text() { printf '%s' "$1" >>"$expected"; } # literal text
blanks() { [ "$1" -gt 0 ] && printf "%$1s" '' >>"$expected" || true; }
stars() { printf "%$1s" '' | tr ' ' '*' >>"$expected"; }
zeros() { head -c "$1" /dev/zero >>"$expected"; }
# Printer 2, "Dot matrix (ESC/P), 10 cpi": sequences 1 to 9 (4 only its form
# feed), line ends of 3 then 2, lineEndFlag 1.
N6='\000\000\000\000\000\000'
seq() {
    case $1 in
    1) out "\033@\000\000\000\000\000" ;;
    2) out "\n$N6" ;;
    3) out "\r$N6" ;;
    4) out '\014' ;;
    5 | 9) out '\033P\022\000\000\000\000' ;;
    6) out '\0332\033O\000\000\000' ;;
    7) out '\0332\000\000\000\000\000' ;;
    8) out '\000\000\000\000\000\000\000' ;;
    esac
}
line_end() { seq 3; seq 2; }

names=(Ann Bob Cat Dan)
towns=(Leeds York Hull Bath)

# The master listing: one page of four records of two fields.
for k in 1 2 5 7 9; do seq $k; done
seq 4; line_end; blanks 5; text "Master Listing Of CLUB    "; blanks 39; text "Page # 1"
for i in 1 2 3 4 5; do line_end; done
for r in 1 2 3 4; do
    blanks 5; text "Record # $r"; line_end; line_end
    blanks 10; text "NAME     ${names[r - 1]}"; line_end
    blanks 10; text "TOWN     ${towns[r - 1]}"; line_end
    line_end; line_end
done
line_end; line_end; text "End Listing of CLUB      ****"; seq 4
zeros 512

# The labels: set-up, banner, rows of 3 and 1 labels with the two fields on
# lines 2 and 3 of six, each value centred in its 42 characters, 43 apart.
label_line() { # VALUE...: one line of a label row, then sequences 2 and 3
    local at=0 c=0 v start
    for v in "$@"; do
        start=$((43 * c + (42 - ${#v}) / 2))
        blanks $((start - at)); text "$v"
        at=$((start + ${#v})); c=$((c + 1))
    done
    [ $# -gt 0 ] && blanks 2
    seq 2; seq 3
}
for k in 1 2 5 8 6; do seq $k; done
stars 8; line_end; text "CLUB    "; line_end; stars 8
for i in 1 2 3 4; do line_end; done
zeros 512
label_line; label_line Ann Bob Cat; label_line Leeds York Hull; label_line; label_line; label_line
label_line; label_line Dan; label_line Bath; label_line; label_line; label_line
line_end; line_end; text "END ***"; seq 2
for i in 1 2 3 4; do line_end; done
seq 7; seq 9; zeros 512

tr -d '\000' <"$expected" >"$expected.text"
expect_printed() { # FILE EXPECTED
    cmp "$1" "$2" >/dev/null ||
        rx_fail "$1 differs from the expected bytes: $(cmp "$1" "$2" 2>&1 | head -1)"
}

# --- The user at the keyboard -----------------------------------------------
start() { # ROSTERIX_PRINTER value [NAME=VALUE]...
    local printer=$1
    shift
    rx_start_shell TERM=tmux-256color "ROSTERIX_PRINTER=$printer" "$@" "$P; echo SHELL-AGAIN"
    rx_to_main_menu
}
choice() { rx_type "$1"; rx_keys Enter; }
# The printer field: F3, Down to printer 2, F10 takes it; the printer stays
# chosen for the rest of the run, so the labels keep it with Enter.
keep_printer() {
    rx_wait_for "press F3 to choose"
    rx_expect_text "Dot matrix (ESC/P), 10 cpi"
    rx_keys Enter
    rx_wait_for "Enter accepts the form."
    rx_keys Enter
}
choose_printer() {
    rx_wait_for "press F3 to choose"
    rx_keys F3
    rx_wait_for "F10 to take the one shown"
    rx_keys Down
    rx_wait_for "Dot matrix (ESC/P), 10 cpi"
    rx_keys F10
    rx_wait_for "Enter accepts the form."
    rx_keys Enter
}
back_to_main() {
    choice 3
    rx_wait_gone "Mailing labels, 1 to 4 across"
}
print_both() {
    choice 3
    rx_wait_for "Master listing"
    choice 1
    rx_wait_for "Every record is printed field by field"
    rx_type "club"
    rx_keys Enter
    choose_printer
    rx_wait_for "Master listing"
    choice 2
    rx_wait_for "Labels across (1 to 4)"
    rx_type "club"
    rx_keys Enter
    rx_type "3"
    rx_keys Enter
    keep_printer
    rx_wait_for "Choose the fields to print on each label."
    rx_expect_text "Altogether, you may choose up to 5 fields."
    rx_keys F4 Down F4 F10
    rx_wait_for "Load the labels into the printer"
    rx_keys F10
    rx_wait_for "Print the labels now?"
    rx_keys F10
    rx_wait_for "Master listing"
    back_to_main
}

start "$file_sink"
# A list of two fields and four records.
choice 1
rx_wait_for "Name a new list"
rx_type "club"; rx_keys Enter
rx_type "2"; rx_keys Enter
rx_wait_for "Enter accepts the form."
rx_keys Enter
rx_wait_for "Name the fields of the new list."
rx_type "name"; rx_keys Enter
rx_type "town"; rx_keys Enter
rx_wait_for "To correct a name, type its number"
rx_keys Enter
for r in 0 1 2 3; do
    rx_wait_for "New records"
    rx_type "${names[r]}"; rx_keys Enter
    rx_type "${towns[r]}"; rx_keys Enter
    rx_wait_for "The form is complete."
    if [ $r = 3 ]; then rx_keys F10; else rx_keys Enter; rx_wait_gone "The form is complete."; fi
done
rx_wait_for "Your choice:"
print_both
rx_leave_to_shell
expect_printed "$file_sink" "$expected.text"

start "|cat >>$(printf '%q' "$command_sink")" ROSTERIX_PRINTER_RAW=1
print_both
rx_leave_to_shell
expect_printed "$command_sink" "$expected"

# A command that fails reaches the user as a printer failure once the listing
# has run; a command that is missing is a printer that is not ready, and Esc
# there goes back to the list name.
listing_form() {
    choice 3
    rx_wait_for "Master listing"
    choice 1
    rx_wait_for "Every record is printed field by field"
    rx_type "club"
    rx_keys Enter
    rx_wait_for "press F3 to choose"
    rx_keys Enter
    rx_wait_for "Enter accepts the form."
    rx_keys Enter
}
start "|false"
listing_form
rx_wait_for "The disk or the printer is not ready."
rx_keys Escape
rx_wait_for "Master listing"
back_to_main
rx_leave_to_shell

start "|no-such-printer-command"
listing_form
rx_wait_for "The printer is not ready."
rx_keys Escape
rx_wait_for "Every record is printed field by field"
rx_keys Escape
rx_wait_for "Master listing"
back_to_main
rx_leave_to_shell
rx_pass
