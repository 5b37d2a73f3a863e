# The printer "PDF label sheets" in a real terminal: after the label fields
# the sheet screen, the preview of 37 labels from position 5 of a 5160 sheet
# (PgDn to its second sheet), the alignment page (F5), the PDF of the run in
# the pdf: folder, and the choice kept for the next run in the home's
# settings file.
source "$(dirname "$0")/lib.sh" "$@"
command -v pdfinfo >/dev/null || { echo "SKIP: poppler-utils not installed"; exit 0; }

out="$RX_TMP/pdf"
mkdir -p "$out"
{ echo "name,town"; for i in $(seq 1 36); do echo "Member $i,Town $i"; done
  echo "Member 37,Upper Much Wittering-on-the-Marsh Green"; } >"$RX_TMP/club.csv"
ROSTERIX_HOME="$ROSTERIX_HOME" "$RX_PROGRAM" import "$RX_TMP/club.csv" >/dev/null 2>&1
[ -f "$ROSTERIX_HOME/B/CLUB.DOC" ] || rx_fail "the list was not imported"

to_sheet_screen() {
    rx_type 3; rx_keys Enter
    rx_wait_for "Master listing"
    rx_type 2; rx_keys Enter
    rx_wait_for "Labels across (1 to 4)"
    rx_type club; rx_keys Enter
    rx_type 1; rx_keys Enter
    rx_wait_for "press F3 to choose"
    rx_keys F3
    rx_wait_for "F10 to take the one shown"
    rx_keys Down Down Down Down Down
    rx_wait_for "PDF label sheets"
    rx_keys F10
    rx_wait_for "Enter accepts the form."
    rx_keys Enter
    rx_wait_for "Choose the fields to print on each label."
    rx_keys F4 Down F4 F10
    rx_wait_for "Labels on sheets"
}

rx_start_rosterix TERM=tmux-256color "ROSTERIX_PRINTER=pdf:$out" ROSTERIX_LABEL_SHEET=5160
rx_to_main_menu
to_sheet_screen
[[ "$(rx_row 5)" == "   5160 "* ]] || rx_fail "5160 is not first: $(rx_row 5)"
rx_expect_text "Print the PDF at 100 % (actual size)"
# F1 shows the screen's own help.
rx_keys F1
rx_wait_for "is the first free label of a partly used sheet"
rx_keys Escape
rx_wait_for "Labels on sheets"
# Start at label 5, offset across +0.2 mm.
rx_keys Tab
rx_type 5
rx_keys Tab Tab Right Right
rx_wait_for "+0.2"
rx_keys F10
rx_wait_for "Preview of the labels"
rx_expect_text "Sheet 1 of 2 (5160): labels 5 to 30."
rx_expect_text " 1 ....."
rx_expect_text " 5 Member 1"
rx_keys PageDown
rx_wait_for "Sheet 2 of 2 (5160): labels 1 to 11."
rx_expect_text "12 ....."
rx_keys Escape
rx_wait_for "Labels on sheets"
# F5: the alignment page of the sheet, with the offset.
rx_keys F5
rx_wait_for "saved as a PDF file"
rx_keys Space
rx_wait_gone "saved as a PDF file"
a=$(ls "$out"/CLUB-alignment-*.pdf) || rx_fail "no alignment page in $out"
pdftotext "$a" - | grep -q "Sheet 5160: 3 x 10 labels. Offset across +0.2 mm, down +0.0 mm." ||
    rx_fail "the alignment page lacks its sheet and offset"
rx_keys F10
rx_wait_for "Preview of the labels"
rx_keys Enter
rx_wait_for "saved as a PDF file"
rx_keys Space
rx_wait_for "Master listing"
f=$(ls "$out"/CLUB-2*.pdf)
[ "$(pdfinfo "$f" | sed -n 's/^Pages: *//p')" = 2 ] || rx_fail "the run is not two pages"
pdftotext "$f" - | grep -qx "Member 37" || rx_fail "the last label is missing"
pdftotext "$f" - | grep -qx "Upper Much Wittering-on-the-Marsh Green" || rx_fail "the long town is not whole"
grep -aq "/PrintScaling /None" "$f" || rx_fail "no actual-size preference"
conf="$ROSTERIX_HOME/label-sheet.conf"
grep -qx "sheet 5160" "$conf" && grep -qx "start 5" "$conf" && grep -qx "offset 0.2 0.0" "$conf" ||
    rx_fail "the choice was not kept: $(cat "$conf")"

# The next run starts from the kept choice: L7163 chosen last stands first.
sed -i 's/^sheet 5160$/sheet L7163/' "$conf"
rx_start_rosterix TERM=tmux-256color "ROSTERIX_PRINTER=pdf:$out"
rx_to_main_menu
to_sheet_screen
[[ "$(rx_row 5)" == "   L7163 "* ]] || rx_fail "the kept sheet is not first: $(rx_row 5)"
rx_expect_text "Start at label    5  of the first sheet"
rx_expect_text "Offset across  +0.2 mm"
# On the small labels of 5167 the long town cannot fit: the preview names it.
rx_keys Down Down Down Down Down Down Down
rx_wait_for "   5167 "
rx_keys F10
rx_wait_for "Preview of the labels"
rx_expect_text "1 line is too long for the label and cut: record 37, line 2: \"Upper Much"
rx_expect_text "77 ........"
rx_pass
