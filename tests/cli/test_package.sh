# The Debian package: built with cpack, checked by lintian, unpacked into a
# scratch root, its files checked and the packaged program run there
# (--version, then an import into a first-run home).
set -u
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(ls "$tmp"/pkg/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb built"
dpkg-deb -f "$deb" Package | grep -qx rosterix || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libncursesw6 libcsv3 libcairo2 fonts-dejavu-core; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
if command -v lintian >/dev/null; then
    # Errors and warnings fail; lintian's notes on running as root do not.
    lintian --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1 ||
        { cat "$tmp/lintian.log"; fail "lintian"; }
else
    echo "SKIP lintian: not installed (tools/install-deps.sh test installs it)"
fi
dpkg-deb -x "$deb" "$tmp/root" || fail "dpkg-deb -x"
doc=usr/share/doc/rosterix
for f in usr/bin/rosterix usr/share/man/man1/rosterix.1.gz $doc/README.md $doc/user-guide.md \
    $doc/terminal.md $doc/exchange.md $doc/copyright $doc/changelog.gz; do
    [ -e "$tmp/root/$f" ] || fail "missing $f"
done
zcat "$tmp/root/$doc/changelog.gz" | grep -q "^ -- $(dpkg-deb -f "$deb" Maintainer)  " ||
    fail "the changelog does not name the maintainer $(dpkg-deb -f "$deb" Maintainer)"
"$tmp/root/usr/bin/rosterix" --version | grep -q "^rosterix " || fail "--version of the packaged program"
printf 'a\n1\n' >"$tmp/x.csv"
ROSTERIX_HOME="$tmp/home" "$tmp/root/usr/bin/rosterix" import "$tmp/x.csv" 2>/dev/null || fail "import"
[ -f "$tmp/home/A/ROSTERIX.TXT" ] && [ -f "$tmp/home/B/X.DOC" ] || fail "first-run home"
echo "package: pass"
