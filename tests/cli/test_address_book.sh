# Address books and spreadsheets through the real program: vCard export and
# import, a folder of cards, query for mail programs (its output and exit
# statuses), an xlsx workbook unzipped and read back, JSON parsed back.
. "$(dirname "$0")/lib.sh"

printf 'name,postcode,email,phone,mobile\nMary O'"'"'Neil,01234,mary@example.org,0113,\nJ\xc3\xbcrgen M\xc3\xbcller,50668,jm@example.de,,0171\nNo Mail,,,,\n' >"$tmp/club.csv"
"$program" import "$tmp/club.csv" 2>/dev/null || fail "csv import"

# vCard out and back in: the same records.
"$program" export club --output "$tmp/club.vcf" || fail "vcard export by the file name"
grep -q $'^TEL;TYPE=cell:0171\r$' "$tmp/club.vcf" || fail "MOBILE is not TEL;TYPE=cell"
[ "$(grep -c '^UID:' "$tmp/club.vcf")" -eq 3 ] || fail "a card without its UID"
"$program" import "$tmp/club.vcf" --name club2 2>"$tmp/err" || fail "vcard import: $(cat "$tmp/err")"
cmp <("$program" export club) <("$program" export club2) || fail "vcard round trip changed the records"
"$program" export club --format vcard --map 'postcode=ADR.code;TYPE=home,mobile=' >"$tmp/map.vcf" || fail "--map"
grep -q $'^ADR;TYPE=home:;;;;;01234;\r$' "$tmp/map.vcf" || fail "--map did not move POSTCODE"
grep -q 'TYPE=cell' "$tmp/map.vcf" && fail "--map mobile= did not leave MOBILE out"
"$program" export club --format vcard --map nope=FN >/dev/null 2>"$tmp/err"; [ $? -eq 1 ] || fail "--map of no field: exit is not 1"
grep -q 'names NOPE, which is not a field of CLUB (NAME, POSTCODE' "$tmp/err" || fail "--map of no field said '$(cat "$tmp/err")'"
"$program" export club --map 'x=ADR' >/dev/null 2>"$tmp/err"; [ $? -eq 1 ] || fail "a bad --map: exit is not 1"
grep -q 'ADR needs a component' "$tmp/err" || fail "a bad --map said '$(cat "$tmp/err")'"

# A folder of cards: stable UIDs, nothing rewritten on a second export.
"$program" export club --format vdir --output "$tmp/cards" 2>"$tmp/err" || fail "vdir export"
grep -q 'cards: 3 cards written, 0 unchanged, 0 removed' "$tmp/err" || fail "vdir export said '$(cat "$tmp/err")'"
"$program" export club --format vdir --output "$tmp/cards" 2>"$tmp/err" || fail "second vdir export"
grep -q '0 cards written, 3 unchanged' "$tmp/err" || fail "second vdir export said '$(cat "$tmp/err")'"
[ -f "$ROSTERIX_HOME/B/CLUB.uids" ] || fail "no side file beside the list"
cp "$tmp/cards/$(ls "$tmp/cards" | head -1)" "$tmp/cards/x (conflicted copy).vcf"
"$program" import "$tmp/cards" --format vdir --name club --replace 2>"$tmp/err" || fail "vdir import: $(cat "$tmp/err")"
grep -q 'not imported: .*x (conflicted copy).vcf (a conflict copy' "$tmp/err" || fail "the conflict copy was not named"
cmp <("$program" export club) <("$program" export club2) || fail "vdir round trip changed the records"
"$program" export club --format vdir >/dev/null 2>&1; [ $? -eq 2 ] || fail "vdir without --output: exit is not 2"

# query: one heading line, then address, name and list; 1 when nothing matches.
out=$("$program" query $'M\xc3\xbcL') || fail "query exit $?"
[ "$out" = "$(printf 'rosterix: 2 addresses for "M\xc3\xbcL"\njm@example.de\tJ\xc3\xbcrgen M\xc3\xbcller\tCLUB\njm@example.de\tJ\xc3\xbcrgen M\xc3\xbcller\tCLUB2')" ] ||
    fail "query printed '$out'"
out=$("$program" query example --list club) || fail "query --list exit $?"
[ "$(printf '%s\n' "$out" | sed 1d)" = "$(printf 'mary@example.org\tMary O'"'"'Neil\tCLUB\njm@example.de\tJ\xc3\xbcrgen M\xc3\xbcller\tCLUB')" ] ||
    fail "query --list printed '$out'"
"$program" query nobody >/dev/null; [ $? -eq 1 ] || fail "query without a match: exit is not 1"
"$program" query x --list nothere >/dev/null 2>&1; [ $? -eq 1 ] || fail "query of a missing list: exit is not 1"

# xlsx: every cell text (the postcode keeps its zero), a bold header, widths.
"$program" export club --output "$tmp/club.xlsx" || fail "xlsx export"
unzip -p "$tmp/club.xlsx" xl/sharedStrings.xml | grep -q '<t>01234</t>' || fail "the postcode is not the text 01234"
unzip -p "$tmp/club.xlsx" xl/worksheets/sheet1.xml | grep -q '<c r="B2" s="[0-9]*" t="s">' || fail "B2 is not a text cell"
unzip -p "$tmp/club.xlsx" xl/worksheets/sheet1.xml | grep -q '<col min="3" max="3" width="18' || fail "column C is not as wide as its values"
unzip -p "$tmp/club.xlsx" xl/styles.xml | grep -q '<b/>' || fail "no bold header"
unzip -p "$tmp/club.xlsx" xl/workbook.xml | grep -q '<sheet name="CLUB"' || fail "the sheet is not named after the list"

# JSON parsed back.
"$program" export club --format json >"$tmp/club.json" || fail "json export"
[ "$(jq -r '.[1].NAME' "$tmp/club.json")" = "$(printf 'J\xc3\xbcrgen M\xc3\xbcller')" ] || fail "json NAME"
[ "$(jq -r '.[0].POSTCODE' "$tmp/club.json")" = "01234" ] || fail "json POSTCODE"
[ "$(jq 'length' "$tmp/club.json")" = 3 ] || fail "json record count"
echo "address book: pass"
