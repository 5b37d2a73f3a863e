# The PDF printer in a real terminal: a master listing printed with
# ROSTERIX_PRINTER=pdf:DIR becomes one PDF file in DIR, named on the screen;
# a second job never replaces it; a folder that is not there is a printer that
# is not ready, and no file appears.
source "$(dirname "$0")/lib.sh" "$@"
command -v pdfinfo >/dev/null || { echo "SKIP: poppler-utils not installed"; exit 0; }

out="$RX_TMP/pdf"
mkdir -p "$out"
printf 'NAME,TOWN\nSmith,Leeds\nMüller,Köln\n' >"$RX_TMP/club.csv"
ROSTERIX_HOME="$ROSTERIX_HOME" "$RX_PROGRAM" import "$RX_TMP/club.csv" >/dev/null 2>&1
[ -f "$ROSTERIX_HOME/B/CLUB.DOC" ] || rx_fail "the list was not imported"

# From the print menu: a master listing of CLUB with the printer as it is.
print_menu() {
    rx_type 3; rx_keys Enter
    rx_wait_for "Master listing"
}
listing() {
    rx_type 1; rx_keys Enter
    rx_wait_for "Every record is printed field by field"
    rx_type club; rx_keys Enter
    rx_wait_for "press F3 to choose"
    rx_keys Enter
    rx_wait_for "Enter accepts the form."
    rx_keys Enter
}

rx_start_rosterix TERM=tmux-256color "ROSTERIX_PRINTER=pdf:$out"
rx_to_main_menu
print_menu
listing
rx_wait_for "saved as a PDF file"
rx_expect_text "$out"
rx_keys Space
rx_wait_gone "saved as a PDF file"
rx_wait_for "Master listing" # back in the print menu
listing
rx_wait_for "saved as a PDF file"
rx_keys Space
n=$(ls "$out"/CLUB-*.pdf | wc -l)
[ "$n" = 2 ] || rx_fail "two jobs did not give two files: $(ls "$out")"
[ -z "$(ls -A "$out" | grep -v '^CLUB-.*\.pdf$')" ] || rx_fail "something else was left: $(ls -A "$out")"
for f in "$out"/CLUB-*.pdf; do
    pdftotext -layout "$f" - | grep -q "Master Listing Of CLUB" || rx_fail "$f lacks the listing"
    pdftotext -layout "$f" - | grep -q "Müller" || rx_fail "$f lacks the accented name"
done

# A folder that is not there: the printer is not ready.
rx_start_rosterix TERM=tmux-256color "ROSTERIX_PRINTER=pdf:$out/missing"
rx_to_main_menu
print_menu
listing
rx_wait_for "not ready"
rx_keys Escape
[ ! -e "$out/missing" ] || rx_fail "the missing folder was made"
rx_pass
