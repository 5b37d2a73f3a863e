# The sharing recipe against a real CardDAV server: Radicale on localhost in a
# scratch folder, vdirsyncer between it and two folders of cards. Volunteer A
# shares a list through tools/rosterix-sync; through a second folder a card
# is changed, one deleted and one added on the server; A's next sync brings
# all three into the list file, byte for byte what importing the changed list
# gives. Skipped (exit 77) when the server or vdirsyncer is not installed.
. "$(dirname "$0")/lib.sh"
sync=$2
for tool in radicale vdirsyncer curl; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (tools/install-deps.sh test installs radicale, vdirsyncer and curl)"
        exit 77
    fi
done
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

# The server, with one address book, on a free port.
mkdir -p "$tmp/collections/collection-root/club/members"
echo '{"tag": "VADDRESSBOOK"}' >"$tmp/collections/collection-root/club/members/.Radicale.props"
for attempt in 1 2 3 4 5 6 7 8; do
    port=$((20000 + RANDOM % 20000))
    cat >"$tmp/radicale.conf" <<CONF
[server]
hosts = 127.0.0.1:$port
[auth]
type = none
[storage]
filesystem_folder = $tmp/collections
[logging]
level = warning
CONF
    radicale --config "$tmp/radicale.conf" >"$tmp/radicale.log" 2>&1 &
    server=$!
    for _ in $(seq 1 100); do
        curl -s -o /dev/null "http://127.0.0.1:$port/" && break 2
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; server=
done
[ -n "$server" ] || { cat "$tmp/radicale.log"; fail "the server did not start"; }

# A vdirsyncer configuration per volunteer: its folder and the server.
volunteer() {
    mkdir -p "$tmp/$1/status"
    cat >"$tmp/$1/vdirsyncer.conf" <<CONF
[general]
status_path = "$tmp/$1/status/"

[pair club]
a = "club_cards"
b = "club_server"
collections = null

[storage club_cards]
type = "filesystem"
path = "$tmp/$1/cards/"
fileext = ".vcf"

[storage club_server]
type = "carddav"
url = "http://127.0.0.1:$port/club/members/"
username = "club"
password = "club"
CONF
    mkdir -p "$tmp/$1/cards"
    VDIRSYNCER_CONFIG="$tmp/$1/vdirsyncer.conf" vdirsyncer discover club >"$tmp/$1/discover.log" 2>&1 ||
        { cat "$tmp/$1/discover.log"; fail "vdirsyncer discover for $1"; }
}
as() { # as VOLUNTEER command...: with the volunteer's home and configuration
    local who=$1
    shift
    ROSTERIX_HOME="$tmp/$who/home" VDIRSYNCER_CONFIG="$tmp/$who/vdirsyncer.conf" ROSTERIX="$program" "$@"
}
volunteer a
volunteer b

printf 'NAME,TOWN,PHONE,EMAIL\nMary O'"'"'Neil,Leeds,0113 496,m@x.org\nJ\xc3\xbcrgen M\xc3\xbcller,K\xc3\xb6ln,,jm@x.de\nAnn Lee,York,,\n' >"$tmp/club.csv"
as a "$program" import "$tmp/club.csv" --name club 2>/dev/null || fail "import"
as a "$sync" club "$tmp/a/cards" club >"$tmp/a/sync1.log" 2>&1 || { cat "$tmp/a/sync1.log"; fail "first sync of a"; }
[ "$(ls "$tmp/collections/collection-root/club/members" | grep -c '\.vcf$')" -eq 3 ] || fail "the server does not hold 3 cards"

# Through the second folder: Mary's phone changes, Ann goes, Bob comes.
VDIRSYNCER_CONFIG="$tmp/b/vdirsyncer.conf" vdirsyncer sync club >"$tmp/b/sync1.log" 2>&1 || { cat "$tmp/b/sync1.log"; fail "sync of b"; }
mary=$(grep -l '^FN:Mary' "$tmp"/b/cards/*.vcf) || fail "no card of Mary in b"
ann=$(grep -l '^FN:Ann' "$tmp"/b/cards/*.vcf) || fail "no card of Ann in b"
sed -i 's/^TEL:0113 496/TEL:0113 999/' "$mary"
rm "$ann"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bob-roe\r\nFN:Bob Roe\r\nN:Roe;Bob;;;\r\nEMAIL:bob@x.org\r\nEND:VCARD\r\n' >"$tmp/b/cards/bob-roe.vcf"
VDIRSYNCER_CONFIG="$tmp/b/vdirsyncer.conf" vdirsyncer sync club >"$tmp/b/sync2.log" 2>&1 || { cat "$tmp/b/sync2.log"; fail "second sync of b"; }

as a "$sync" club "$tmp/a/cards" club >"$tmp/a/sync2.log" 2>&1 || { cat "$tmp/a/sync2.log"; fail "second sync of a"; }
grep -q '0 cards written, 3 unchanged, 0 removed' "$tmp/a/sync2.log" || fail "a's export was not idle: $(cat "$tmp/a/sync2.log")"
printf 'NAME,TOWN,PHONE,EMAIL\nMary O'"'"'Neil,Leeds,0113 999,m@x.org\nJ\xc3\xbcrgen M\xc3\xbcller,K\xc3\xb6ln,,jm@x.de\nBob Roe,,,bob@x.org\n' >"$tmp/expected.csv"
ROSTERIX_HOME="$tmp/expected" "$program" import "$tmp/expected.csv" --name club 2>/dev/null || fail "expected import"
cmp "$tmp/a/home/B/CLUB.DOC" "$tmp/expected/B/CLUB.DOC" || fail "the list file is not the changed list"

# A third volunteer joins with the documented commands and gets the same list.
volunteer c
as c "$sync" --join club "$tmp/c/cards" club >"$tmp/c/sync.log" 2>&1 || { cat "$tmp/c/sync.log"; fail "join of c"; }
# Its records come in the order of their names; the records are the same.
diff <(as a "$program" export club | sort) <(as c "$program" export club | sort) || fail "c's list differs"
echo "carddav: pass"
