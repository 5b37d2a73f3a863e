# Selecting records in a real terminal: a list of five people is made from a
# CSV file; a new user selects those of one town (in any capitals) whose amount
# is above 50 into a new list, looking at the operator list on the way. The new
# list holds exactly those records, in their order, and the first list is
# unchanged, byte for byte.
source "$(dirname "$0")/lib.sh" "$@"
P=$(printf '%q' "$RX_PROGRAM")

byte_at() { od -A n -t u1 -j "$2" -N 1 "$1" | tr -d ' '; }

printf 'name,town,amount\nAnn,Leeds,120\nBob,York,90\nCat,leeds,700\nDan,Hull,15\nEve,LEEDS,40\n' \
    >"$RX_TMP/club.csv"
"$RX_PROGRAM" import "$RX_TMP/club.csv" >/dev/null 2>&1
club="$ROSTERIX_HOME/B/CLUB.DOC"
before=$(md5sum <"$club")
touch -d "2 days ago" "$club"
before_time=$(stat -c %Y "$club")

rx_start_shell TERM=tmux-256color "$P; echo SHELL-AGAIN"
rx_to_main_menu
rx_type "5"
rx_keys Enter
rx_wait_for "Return to the main menu"
rx_type "1"
rx_keys Enter
rx_wait_for "Select records"
rx_type "club"
rx_keys Enter
rx_type "leeds"
rx_keys Enter
rx_wait_for "Enter accepts the form."
rx_keys Enter

# The fields to test: TOWN, then AMOUNT.
rx_wait_for "Fields of the list"
rx_keys Down F4 Down F4
rx_wait_for "2 .AMOUNT"
rx_keys F10
rx_wait_for "of the word of its field"
rx_keys F10

# The criteria form: TOWN = leeds AND AMOUNT > 50.
rx_wait_for "Value to compare with"
rx_expect_text "F3  test"
rx_expect_text "1 . TOWN       ="
rx_expect_text "2 . AMOUNT     ="
rx_type "leeds"
rx_keys Enter
rx_keys F3
rx_wait_for "Choose the test of the line"
rx_keys Down Down
rx_wait_for "2 . AMOUNT     >"
rx_keys F10
rx_wait_gone "Choose the test of the line"
rx_type "50"
rx_keys F10
rx_wait_for "Return to the main menu"

new="$ROSTERIX_HOME/B/LEEDS.DOC"
[ -f "$new" ] || rx_fail "LEEDS.DOC was not written"
[ "$(byte_at "$new" $((0x1FC)))" = 2 ] || rx_fail "LEEDS.DOC does not count two records"
[ "$(stat -c %s "$new")" = $((4 * 512)) ] || rx_fail "LEEDS.DOC is not a header and two records"
head -c 8 "$new" | grep -q "^LEEDS   $" || rx_fail "the header does not carry the new name"
records=$(od -A n -c -j 1024 "$new" | tr -d ' \n')
case "$records" in
*Ann*Leeds*120*Cat*leeds*700*) ;;
*) rx_fail "LEEDS.DOC does not hold Ann and Cat in their order" ;;
esac
case "$records" in
*Bob* | *Dan* | *Eve*) rx_fail "LEEDS.DOC holds a record that does not match" ;;
esac
[ "$(md5sum <"$club")" = "$before" ] || rx_fail "CLUB.DOC was changed"
[ "$(stat -c %Y "$club")" = "$before_time" ] || rx_fail "CLUB.DOC was written again"
"$RX_PROGRAM" export CLUB | grep -c . | grep -qx 6 || rx_fail "CLUB no longer has its five records"

rx_type "6"
rx_keys Enter
rx_wait_for "Your choice:"
rx_leave_to_shell
rx_pass
