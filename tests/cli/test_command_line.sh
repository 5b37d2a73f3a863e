# The command line of the real program: --help, --version, usage errors, and
# export and import through the shell with their exit statuses.
set -u
program=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export ROSTERIX_HOME="$tmp/home"
fail() { echo "FAIL: $*" >&2; exit 1; }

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
echo "command line: pass"
