# Helpers for the terminal tests: a private tmux server with one 80x25 window and
# a temporary ROSTERIX_HOME; keys in, the screen (text, attributes, cursor) out.
# A test sources this file as
#   source "$(dirname "$0")/lib.sh" "$@"
# with the arguments ctest gives it: <path-to-rosterix> <generated-data-dir>.
# Waiting is done by polling the pane until a text appears or the screen holds
# still, each with a timeout (RX_TIMEOUT seconds, default 10); never by a fixed sleep.

set -euo pipefail
unset TMUX

RX_PROGRAM=${1:?usage: bash test_x.sh <path-to-rosterix> <generated-data-dir>}
# shellcheck disable=SC2034 # the generated data files, for the tests that need them
RX_DATA=${2:-}
RX_BIN_DIR=$(cd "$(dirname "$RX_PROGRAM")" && pwd)
RX_TIMEOUT=${RX_TIMEOUT:-10}
RX_TMP=$(mktemp -d "${TMPDIR:-/tmp}/rosterix-terminal.XXXXXX")
RX_STARTS=0
RX_SOCKET="$RX_TMP/tmux-0" # private sockets, removed with the temporary directory
RX_TARGET="rx:0.0"
RX_TEST_NAME=$(basename "$0" .sh)
export ROSTERIX_HOME="$RX_TMP/home"
export LANG=${RX_LANG:-C.UTF-8}
unset LC_ALL

cat >"$RX_TMP/tmux.conf" <<'EOF'
set -g status off
set -s escape-time 10
set -g remain-on-exit on
set -g history-limit 200
set -g default-terminal tmux-256color
set -g default-shell /bin/bash
EOF

rx_tmux() { tmux -S "$RX_SOCKET" -f "$RX_TMP/tmux.conf" "$@"; }

rx_cleanup() {
    rx_tmux kill-server >/dev/null 2>&1 || true
    rm -rf "$RX_TMP"
}
trap rx_cleanup EXIT

# A helper program built beside the program (rosterix-keyecho, rosterix-printsink).
rx_helper() { echo "$RX_BIN_DIR/rosterix-$1"; }

# rx_start [-x COLUMNS] [-y ROWS] [NAME=VALUE]... COMMAND [ARG]...
# Starts COMMAND in a new 80x25 window (or the size given), with the variables
# set in its environment. Only one window runs at a time.
rx_start() {
    local columns=80 rows=25
    while [ $# -gt 0 ]; do
        case "$1" in
        -x) columns=$2; shift 2 ;;
        -y) rows=$2; shift 2 ;;
        *) break ;;
        esac
    done
    local line="exec env" word
    for word in "$@"; do line+=" $(printf '%q' "$word")"; done
    # A fresh server each time: a server still shutting down keeps its socket.
    rx_tmux kill-server >/dev/null 2>&1 || true
    RX_STARTS=$((RX_STARTS + 1))
    RX_SOCKET="$RX_TMP/tmux-$RX_STARTS"
    rx_tmux new-session -d -s rx -x "$columns" -y "$rows" "$line"
}

# rx_start_shell [-x COLUMNS] [-y ROWS] [NAME=VALUE]... SCRIPT
# As rx_start, with a shell script as the command (for tests that look at what
# happens after the program ends). The shell then waits for a line, so that the
# window keeps its screen (tmux scrolls it when a dead pane's notice appears).
rx_start_shell() {
    local options=()
    while [ $# -gt 1 ]; do options+=("$1"); shift; done
    rx_start "${options[@]}" sh -c "$1
read -r rx_end"
}

# The real program with the temporary home (created on its first run).
rx_start_rosterix() { rx_start "$@" "$RX_PROGRAM"; }

rx_keys() { rx_tmux send-keys -t "$RX_TARGET" "$@"; }      # tmux key names: F1, C-Home, M-1
rx_type() { rx_tmux send-keys -t "$RX_TARGET" -l -- "$1"; } # literal text

rx_screen() { rx_tmux capture-pane -p -t "$RX_TARGET"; }        # the text
rx_screen_attrs() { rx_tmux capture-pane -p -e -t "$RX_TARGET"; } # with SGR sequences
rx_row() { rx_screen | sed -n "$(($1 + 1))p"; }                 # row 0..24
rx_format() { rx_tmux display-message -p -t "$RX_TARGET" "$1"; } # e.g. '#{cursor_y}'
rx_resize() { rx_tmux resize-window -t rx -x "$1" -y "$2"; }

# The SGR parameters of the escape sequences that come straight before TEXT on
# ROW in tmux's rendering, one per line ("0;7" gives 0 and 7). tmux writes only
# what changes, so a parameter set earlier on the row and still in force may be
# missing: give the samples a plain neighbour.
rx_sgr_before() {
    rx_screen_attrs | sed -n "$(($1 + 1))p" | grep -aoE $'(\e\\[[0-9;]*m)+'"$2" | head -1 |
        grep -oE '[0-9;]*m' | tr ';m' '\n\n' | grep -v '^$' || true
}

# rx_expect_sgr ROW TEXT CODE...: each CODE is among rx_sgr_before ROW TEXT.
rx_expect_sgr() {
    local row=$1 text=$2 codes code
    shift 2
    codes=" $(rx_sgr_before "$row" "$text" | tr '\n' ' ') "
    for code in "$@"; do
        [[ "$codes" == *" $code "* ]] || rx_fail "'$text' on row $row has SGR [$codes], expected $code"
    done
}

# Every SGR parameter on the screen, one per line.
rx_sgr_all() {
    rx_screen_attrs | grep -aoE $'\e\\[[0-9;]*m' | grep -oE '[0-9;]*m' | tr ';m' '\n\n' |
        grep -v '^$' || true
}

# Starts recording what the program writes to the terminal into FILE.
rx_record_output() { rx_tmux pipe-pane -O -t "$RX_TARGET" "cat >>$(printf '%q' "$1")"; }

# Polls until FILE holds the bytes of the printf format FORMAT.
rx_wait_output() {
    local file=$1 format=$2 timeout=${3:-$RX_TIMEOUT}
    local deadline=$((SECONDS + timeout)) pattern
    # shellcheck disable=SC2059 # the format is the argument
    pattern=$(printf "$format")
    until [ -f "$file" ] && grep -qaF -- "$pattern" "$file"; do
        [ $SECONDS -lt $deadline ] || rx_fail "timed out waiting for output $(printf '%q' "$pattern")"
        sleep 0.02
    done
}

rx_fail() {
    echo "FAIL ($RX_TEST_NAME): $*" >&2
    echo "---- screen ----" >&2
    rx_screen >&2 || true
    echo "----------------" >&2
    exit 1
}

# Polls until the screen contains TEXT (a fixed string).
rx_wait_for() {
    local text=$1 timeout=${2:-$RX_TIMEOUT}
    local deadline=$((SECONDS + timeout))
    while :; do
        if rx_screen | grep -qF -- "$text"; then return 0; fi
        [ $SECONDS -lt $deadline ] || rx_fail "timed out waiting for '$text'"
        sleep 0.02
    done
}

# Polls until the screen no longer contains TEXT.
rx_wait_gone() {
    local text=$1 timeout=${2:-$RX_TIMEOUT}
    local deadline=$((SECONDS + timeout))
    while rx_screen | grep -qF -- "$text"; do
        [ $SECONDS -lt $deadline ] || rx_fail "timed out waiting for '$text' to go"
        sleep 0.02
    done
}

# Polls until the screen is the same for five polls in a row.
rx_wait_stable() {
    local timeout=${1:-$RX_TIMEOUT}
    local deadline=$((SECONDS + timeout)) last="" now same=0
    while [ $same -lt 5 ]; do
        now=$(rx_screen)
        if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; last=$now; fi
        [ $SECONDS -lt $deadline ] || rx_fail "the screen did not settle"
        sleep 0.02
    done
}

# Polls until the program in the window has ended.
rx_wait_exit() {
    local timeout=${1:-$RX_TIMEOUT}
    local deadline=$((SECONDS + timeout))
    until [ "$(rx_format '#{pane_dead}')" = 1 ]; do
        [ $SECONDS -lt $deadline ] || rx_fail "the program did not end"
        sleep 0.02
    done
}

# Polls until FILE exists and is not empty.
rx_wait_file() {
    local file=$1 timeout=${2:-$RX_TIMEOUT}
    local deadline=$((SECONDS + timeout))
    until [ -s "$file" ]; do
        [ $SECONDS -lt $deadline ] || rx_fail "timed out waiting for $file"
        sleep 0.02
    done
}

rx_expect_text() {
    rx_screen | grep -qF -- "$1" || rx_fail "expected '$1' on the screen"
}

rx_expect_no_text() {
    if rx_screen | grep -qF -- "$1"; then rx_fail "did not expect '$1' on the screen"; fi
}

# rx_expect_row ROW TEXT: the row, trailing blanks trimmed, is exactly TEXT.
rx_expect_row() {
    local actual
    actual=$(rx_row "$1" | sed 's/ *$//')
    [ "$actual" = "$2" ] || rx_fail "row $1 is '$actual', expected '$2'"
}

# From the main menu through the exit menu to the shell that started the
# program with "; echo SHELL-AGAIN".
rx_leave_to_shell() {
    rx_type "7"
    rx_keys Enter
    rx_wait_for "Exit"
    rx_type "2"
    rx_keys Enter
    rx_wait_for "SHELL-AGAIN"
}

# From the opening screen (just started) to the main menu: F1 leaves it.
rx_to_main_menu() {
    rx_wait_for "Welcome to Rosterix"
    rx_keys F1
    rx_wait_for "Your choice:"
}

rx_pass() { echo "PASS ($RX_TEST_NAME)"; }
