# The start of every command-line test: the program under test in $program, a
# scratch folder $tmp removed at exit, a home of its own in it, and fail.
set -u
program=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export ROSTERIX_HOME="$tmp/home"
fail() { echo "FAIL: $*" >&2; exit 1; }
