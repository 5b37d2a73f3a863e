# The command line of the real program: --help, --version, usage errors, and
# export and import through the shell with their exit statuses.
. "$(dirname "$0")/lib.sh"

out=$("$program" --version) || fail "--version exit $?"
[[ $out == "rosterix "[0-9]*.[0-9]*.[0-9]* ]] || fail "--version printed '$out'"
"$program" --help | grep -q "rosterix export NAME" || fail "--help lacks the usage"
[ ! -e "$ROSTERIX_HOME" ] || fail "--help or --version made a home"

"$program" --frobnicate 2>"$tmp/err" && fail "unknown option accepted"
[ $? -eq 2 ] || true
"$program" --frobnicate >/dev/null 2>&1; [ $? -eq 2 ] || fail "unknown option: exit is not 2"
grep -q "^usage: rosterix" "$tmp/err" || fail "unknown option: no usage on standard error"
"$program" export >/dev/null 2>&1; [ $? -eq 2 ] || fail "export without a name: exit is not 2"

printf 'name,town\nM\xc3\xbcller,"Leeds, West"\n' >"$tmp/club.csv"
"$program" import "$tmp/club.csv" 2>"$tmp/err" || fail "import exit $?: $(cat "$tmp/err")"
grep -qx "rosterix: list CLUB on drive B: 1 record, 2 fields" "$tmp/err" || fail "import said '$(cat "$tmp/err")'"
[ -f "$ROSTERIX_HOME/B/CLUB.DOC" ] || fail "no CLUB.DOC after the import"
[ -f "$ROSTERIX_HOME/A/ROSTERIX.SYS" ] || fail "the first import did not make the home"

got=$("$program" export club) || fail "export exit $?"
[ "$got" = "$(printf 'NAME,TOWN\r\nM\xc3\xbcller,"Leeds, West"\r')" ] || fail "export printed '$got'"
"$program" export club --output "$tmp/out.tsv" || fail "export --output exit $?"
[ "$(cat "$tmp/out.tsv")" = "$(printf 'NAME\tTOWN\nM\xc3\xbcller\tLeeds, West')" ] || fail "tsv by file name"

"$program" import "$tmp/club.csv" >/dev/null 2>&1; [ $? -eq 1 ] || fail "import over a list: exit is not 1"
"$program" export nothere >/dev/null 2>&1; [ $? -eq 1 ] || fail "export of a missing list: exit is not 1"
"$program" import "$tmp/missing.csv" 2>"$tmp/err"; [ $? -eq 1 ] || fail "missing file: exit is not 1"
grep -q "No such file" "$tmp/err" || fail "missing file said '$(cat "$tmp/err")'"
# A list name: the hint to give one with --name only when none was given; an
# empty --name is refused, not replaced by the file's name.
cp "$tmp/club.csv" "$tmp/two words.csv"
"$program" import "$tmp/two words.csv" 2>"$tmp/err"; [ $? -eq 1 ] || fail "a file name with a blank: exit is not 1"
grep -q 'is not a list name .*; give one with --name$' "$tmp/err" || fail "base name said '$(cat "$tmp/err")'"
for given in 'a?b' ''; do
    "$program" import "$tmp/club.csv" --name "$given" 2>"$tmp/err"; [ $? -eq 1 ] || fail "--name '$given': exit is not 1"
    grep -q "\"$given\" is not a list name (1 to 8 letters, digits or ! \$ % ( ) -)$" "$tmp/err" ||
        fail "--name '$given' said '$(cat "$tmp/err")'"
done

# Labels on sheets: the sheets listed, a run of 37 records from position 5 on
# two pages of 5160 with the actual-size preference, the alignment page, and
# each refusal in one line with exit 1.
"$program" --list-sheets | grep -q '^L7163 .* A4  *2 x 7 ' || fail "--list-sheets lacks L7163"
{ echo "name,street"; for i in $(seq 1 37); do echo "Member $i,$i High Street"; done; } >"$tmp/members.csv"
"$program" import "$tmp/members.csv" 2>/dev/null || fail "import of members"
"$program" labels members --sheet 5160 --start 5 --fields 2,1 --output "$tmp/l.pdf" 2>"$tmp/err" ||
    fail "labels exit $?: $(cat "$tmp/err")"
[ "$(pdfinfo "$tmp/l.pdf" | sed -n 's/^Pages: *//p')" = 2 ] || fail "37 labels from position 5 are not two pages"
[ "$(pdftotext "$tmp/l.pdf" - | head -1)" = "5 High Street" ] && fail "fields not in the order given"
pdftotext "$tmp/l.pdf" - | grep -qx "1 High Street" || fail "the first label's street is missing"
grep -aq "/PrintScaling /None" "$tmp/l.pdf" || fail "no actual-size preference"
"$program" labels --alignment --sheet l7163 --offset 1.5,-0.5 --output "$tmp/a.pdf" || fail "alignment exit $?"
pdftotext "$tmp/a.pdf" - | grep -q "across +1.5 mm, down -0.5 mm" || fail "the alignment page lacks its offsets"
for refused in "--sheet 9999" "--sheet 5160 --start 31" "--sheet 5160 --offset 6,0" \
    "--sheet 5160 --fields 3" "--sheet 5160 --fields 1,1,1,1,1,1"; do
    # shellcheck disable=SC2086
    "$program" labels members $refused --output "$tmp/r.pdf" 2>"$tmp/err"
    [ $? -eq 1 ] || fail "labels $refused: exit is not 1"
    [ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "labels $refused said '$(cat "$tmp/err")'"
    [ ! -e "$tmp/r.pdf" ] || fail "labels $refused left a file"
done
"$program" labels nothere --sheet 5160 --output "$tmp/r.pdf" 2>/dev/null; [ $? -eq 1 ] || fail "missing list: exit is not 1"
"$program" labels members --output "$tmp/r.pdf" 2>/dev/null; [ $? -eq 2 ] || fail "no --sheet: exit is not 2"
"$program" labels members --sheet 5160 --output "$tmp/no/such/l.pdf" 2>"$tmp/err"; [ $? -eq 1 ] || fail "labels into a missing folder: exit is not 1"
grep -qx "rosterix: $tmp/no/such/l.pdf: No such file or directory" "$tmp/err" || fail "labels into a missing folder said '$(cat "$tmp/err")'"
# An import with --replace keeps the list it replaces in the trash of its drive;
# restore brings it back, byte for byte, refusing a name in use.
cp "$ROSTERIX_HOME/B/CLUB.DOC" "$tmp/club-before.doc"
[ "$("$program" trash)" = "The trash of drive B: is empty." ] || fail "trash of a fresh drive: '$("$program" trash)'"
printf 'name\nLee\n' >"$tmp/new.csv"
"$program" import "$tmp/new.csv" --name club --replace 2>/dev/null || fail "import --replace exit $?"
"$program" trash >"$tmp/trash" || fail "trash exit $?"
[ "$(sed -n 1p "$tmp/trash")" = "Lists in the trash of drive B: (the newest last):" ] || fail "trash said '$(cat "$tmp/trash")'"
grep -Eq '^CLUB      replaced [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$' "$tmp/trash" || fail "trash line '$(cat "$tmp/trash")'"
"$program" restore club 2>"$tmp/err"; [ $? -eq 1 ] || fail "restore over a list in use: exit is not 1"
grep -q "a list CLUB already exists on drive B: (--as NAME restores it under another name)" "$tmp/err" || fail "restore said '$(cat "$tmp/err")'"
"$program" restore club --as old 2>"$tmp/err" || fail "restore --as exit $?: $(cat "$tmp/err")"
grep -qx "rosterix: list OLD restored on drive B:" "$tmp/err" || fail "restore said '$(cat "$tmp/err")'"
cmp <(tail -c +9 "$ROSTERIX_HOME/B/OLD.DOC") <(tail -c +9 "$tmp/club-before.doc") || fail "the restored list differs beyond its name"
[ "$(head -c 8 "$ROSTERIX_HOME/B/OLD.DOC")" = "OLD     " ] || fail "the restored header is not named OLD"
"$program" restore club >/dev/null 2>&1; [ $? -eq 1 ] || fail "restore from an empty trash: exit is not 1"
# A drive without its folder, and a folder of cards that is a file, are named.
"$program" trash --drive K 2>"$tmp/err"; [ $? -eq 1 ] || fail "trash of a drive without its folder: exit is not 1"
grep -qx "rosterix: drive K: is not ready (its folder is missing or cannot be read)" "$tmp/err" || fail "trash --drive K said '$(cat "$tmp/err")'"
"$program" export club --format vdir --output "$tmp/new.csv" 2>"$tmp/err"; [ $? -eq 1 ] || fail "vdir export onto a file: exit is not 1"
grep -qx "rosterix: $tmp/new.csv: Not a directory" "$tmp/err" || fail "vdir export onto a file said '$(cat "$tmp/err")'"
"$program" restore >/dev/null 2>&1; [ $? -eq 2 ] || fail "restore without a name: exit is not 2"
# Imports that bend: a semicolon file from Windows-1252 with characters the
# list lacks (£ it has) is refused with its place, then taken with --transliterate.
printf 'Name;Town\n\xa3ukasz;K\xf6ln \x80\nAnn;Lee\n' >"$tmp/euro.csv"
"$program" import "$tmp/euro.csv" --encoding windows-1252 2>"$tmp/err"; [ $? -eq 1 ] || fail "lacking characters: exit is not 1"
grep -q 'row 2, column 2 (TOWN): the character "€" has no equivalent' "$tmp/err" || fail "lacking said '$(cat "$tmp/err")'"
[ ! -e "$ROSTERIX_HOME/B/EURO.DOC" ] || fail "a refused import left EURO.DOC"
"$program" import "$tmp/euro.csv" --encoding cp1252 --transliterate 2>"$tmp/err" || fail "--transliterate exit $?: $(cat "$tmp/err")"
grep -qx "rosterix: list EURO on drive B: 2 records, 2 fields; 1 name or value transliterated" "$tmp/err" ||
    fail "--transliterate said '$(cat "$tmp/err")'"
[ "$("$program" export euro)" = "$(printf 'NAME,TOWN\r\n\xc2\xa3ukasz,K\xc3\xb6ln EUR\r\nAnn,Lee\r')" ] || fail "euro exported '$("$program" export euro)'"
printf 'Ann,12\n' >"$tmp/nohead.csv"
"$program" import "$tmp/nohead.csv" 2>"$tmp/err"; [ $? -eq 1 ] || fail "a first row of values: exit is not 1"
grep -q 'give the names with --names NAME1,NAME2,...$' "$tmp/err" || fail "no header said '$(cat "$tmp/err")'"
"$program" import "$tmp/nohead.csv" --names name,age 2>/dev/null || fail "--names exit $?"
[ "$("$program" export nohead)" = "$(printf 'NAME,AGE\r\nAnn,12\r')" ] || fail "nohead exported '$("$program" export nohead)'"
for bad in "--delimiter pipe" "--encoding ebcdic"; do
    # shellcheck disable=SC2086 # the option and its value
    "$program" import "$tmp/nohead.csv" $bad >/dev/null 2>&1; [ $? -eq 2 ] || fail "$bad: exit is not 2"
done
echo "command line: pass"
