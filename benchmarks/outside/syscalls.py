#!/usr/bin/env python3
"""System calls of each operation on the full list, against its floor: the
fewest calls that do the operation's file work (rosterix_call_floor) plus the
calls ncurses alone needs to show the operation's screens.

Each operation is typed into the real program on a terminal of 80x25 (a
private tmux server, tmux-256color), from the main menu back to the main menu,
under strace; after every key the script waits until the program reads the
next one and records the screen. The operation's calls are those made from the
first key to the read of the key after the last one (the start-up is measured
by startup.py). The screen floor is rosterix_call_floor drawing the same
screens, captured from the program, with ncurses, one after each of the same
keys, counted the same way; the script checks that it shows exactly the
program's screens. The file floor is rosterix_call_floor doing the operation's
file work, counted by strace -c, less its run that does nothing.

import and export run from the command line: there the whole run is counted,
against the file floor plus the floor process's own start, and the peer
address book's conversion of the same list is shown beside them.

    benchmarks/outside/syscalls.py build/rosterix build/benchmarks/rosterix_call_floor [--trace OP]

--trace OP prints the program's calls of one operation (the strace lines).

Beside each operation: the flushes to disk it made (fsync, fdatasync: a save
makes two, the shadow's and its folder's) and its writes into a list file
itself rather than through a shadow (a master listing of a sound list makes
neither).
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixtures  # noqa: E402
from commands import system_calls  # noqa: E402

ROWS, COLUMNS = 25, 80
TIMEOUT = 20
GOAL = 1.5

# Keys typed from the main menu back to it, in tmux's names; a string of
# more than one character that is no key name is typed letter by letter.
LIST_NAME = ["list", "Enter", "Enter"]  # the name, then Enter to accept the form
OPERATIONS = {
    # List maintenance 1 with no field chosen: ten records paged through.
    "browse": ["4", "Enter", "1", "Enter"] + LIST_NAME + ["F10"] + ["PageDown"] * 10 +
              ["Escape", "Escape", "Escape"],
    # List maintenance 1: NAME chosen, its first letter typed over, saved.
    "change": ["4", "Enter", "1", "Enter"] + LIST_NAME + ["F4", "F10", "Z", "F10", "Enter",
                                                         "Escape"],
    # List maintenance 5: NAME, then STREET, rising, whole fields.
    "sort": ["4", "Enter", "5", "Enter"] + LIST_NAME + ["F4", "Down", "F4", "F10", "F10",
                                                       "F10", "Escape"],
    # Print 1: a master listing to the printer file.
    "print": ["3", "Enter", "1", "Enter", "list", "Enter", "Enter", "Enter", "Escape"],
    # Add records: three records of two fields typed into ROOM.
    "add": ["2", "Enter", "room", "Enter", "Enter"] +
           ["NEW NAME", "Enter", "NEW STREET", "Enter", "F10"] * 3 + ["F10"],
    # Utilities 4: LIST copied to COPY.
    "copy": ["5", "Enter", "4", "Enter", "list", "Enter", "copy", "Enter", "Enter", "Escape"],
    # Utilities 3: LIST renamed OTHER.
    "rename": ["5", "Enter", "3", "Enter", "list", "Enter", "other", "Enter", "Enter",
               "Escape"],
}

TMUX_CONF = """set -g status off
set -s escape-time 10
set -g remain-on-exit on
set -g default-terminal tmux-256color
"""


class Terminal:
    """A private tmux server holding one window of 80x25."""

    def __init__(self, root):
        self.root = root
        self.conf = os.path.join(root, "tmux.conf")
        with open(self.conf, "w") as f:
            f.write(TMUX_CONF)
        self.starts = 0

    def tmux(self, *args, check=True):
        result = subprocess.run(["tmux", "-S", self.socket, "-f", self.conf] + list(args),
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=check)
        return result.stdout.decode("utf-8", "replace")

    def start(self, argv, env, trace):
        """argv under strace in a fresh window; the traced process's id."""
        self.starts += 1
        self.socket = os.path.join(self.root, f"tmux-{self.starts}")
        line = "exec env " + " ".join(
            f"{k}={shell_quote(v)}" for k, v in env.items()) + " strace -f -o " + \
            shell_quote(trace) + " " + " ".join(shell_quote(a) for a in argv)
        self.tmux("new-session", "-d", "-s", "rx", "-x", str(COLUMNS), "-y", str(ROWS), line)
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            match = re.match(r"(\d+) ", read_text(trace))
            if match:
                return int(match.group(1))
            time.sleep(0.005)
        raise RuntimeError("the traced program never started")

    def key(self, name):
        if len(name) == 1:
            self.tmux("send-keys", "-t", "rx:0.0", "-l", "--", name)
        else:
            self.tmux("send-keys", "-t", "rx:0.0", name)

    def screen(self):
        """The screen with its attributes, and the cursor."""
        text = self.tmux("capture-pane", "-p", "-e", "-t", "rx:0.0")
        cursor = self.tmux("display-message", "-p", "-t", "rx:0.0",
                           "#{cursor_y} #{cursor_x} #{cursor_flag}").split()
        return text, tuple(int(v) for v in cursor)

    def stop(self):
        self.tmux("kill-server", check=False)


def shell_quote(word):
    return "'" + str(word).replace("'", "'\\''") + "'"


def read_text(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ""


def waiting_for_key(pid):
    """The process waits for standard input with no time limit: a read, or a
    poll without a timeout (a poll with one waits for the rest of an Esc
    sequence)."""
    call = read_text(f"/proc/{pid}/syscall").split()
    if len(call) < 6:
        return False
    number, args = call[0], call[1:]
    return (number == "0" and args[0] == "0x0") or \
        (number == "7" and args[2] == "0xffffffffffffffff") or \
        (number == "271" and args[2] == "0x0") or (number == "23" and args[4] == "0x0")


def calls_so_far(trace):
    """System calls the trace holds complete, each counted once (a call that
    another process interrupted appears as an unfinished and a resumed line)."""
    count = 0
    for line in read_text(trace).split("\n")[:-1]:
        body = re.sub(r"^\d+\s+", "", line)
        if body.startswith(("+++", "---", "<...")):
            continue
        count += 1
    return count


def settle(pid, trace, before):
    """Waits until the process reads a key again after more calls than before
    and its trace holds still; the calls so far."""
    deadline = time.monotonic() + TIMEOUT
    last, steady = -1, 0
    while time.monotonic() < deadline:
        now = calls_so_far(trace)
        if now > before and waiting_for_key(pid) and now == last:
            steady += 1
            if steady >= 3:
                return now
        else:
            steady = 0
        last = now
        time.sleep(0.01)
    raise RuntimeError(f"{read_text(f'/proc/{pid}/cmdline')} never came back for a key: "
                       f"in call {read_text(f'/proc/{pid}/syscall')}, {before} -> {last} calls, "
                       f"the trace ending {read_text(trace)[-600:]}")


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def cells_of(text):
    """The capture's cells: (character, fg, bg, attributes) for each of 25 x 80."""
    fg, bg, attributes = -1, -1, 0
    cells = []
    lines = text.split("\n")[:ROWS]
    lines += [""] * (ROWS - len(lines))
    for line in lines:
        row = []
        at = 0
        for match in SGR.finditer(line + "\x1b[m"):
            for ch in line[at:match.start()]:
                row.append((ord(ch), fg, bg, attributes))
            at = match.end()
            if match.start() >= len(line):
                break
            params = [int(p) if p else 0 for p in match.group(1).split(";")]
            i = 0
            while i < len(params):
                p = params[i]
                if p == 0:
                    fg, bg, attributes = -1, -1, 0
                elif p in (1, 4, 5, 7):
                    attributes |= {1: 1, 4: 2, 5: 4, 7: 8}[p]
                elif p in (22, 24, 25, 27):
                    attributes &= ~{22: 1, 24: 2, 25: 4, 27: 8}[p]
                elif 30 <= p <= 37:
                    fg = p - 30
                elif 40 <= p <= 47:
                    bg = p - 40
                elif 90 <= p <= 97:
                    fg = p - 90 + 8
                elif 100 <= p <= 107:
                    bg = p - 100 + 8
                elif p == 39:
                    fg = -1
                elif p == 49:
                    bg = -1
                elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                    if p == 38:
                        fg = params[i + 2]
                    else:
                        bg = params[i + 2]
                    i += 2
                i += 1
        row = row[:COLUMNS]
        row += [(ord(" "), fg, bg, attributes)] * (COLUMNS - len(row))
        cells += row
    return cells


def screen_bytes(screen):
    text, (row, column, visible) = screen
    out = bytearray()
    for ch, fg, bg, attributes in cells_of(text):
        out += struct.pack("<ihhB", ch, fg, bg, attributes)
    out += bytes([row, column, visible])
    return bytes(out)


def typed(keys):
    """Key names, with words that are no key name split into letters."""
    names = {"Enter", "Escape", "Down", "Up", "PageDown", "PageUp", "Space", "Tab"}
    out = []
    for k in keys:
        if k in names or re.fullmatch(r"F\d+", k) or len(k) == 1:
            out.append(k)
        else:
            out += list(k)
    return out


def run_keys(terminal, argv, env, keys, root, to_menu):
    """argv on the terminal under strace; the keys typed after the menu shows
    (to_menu gets it there). The calls between, the screens seen (the one
    before the first key, then one after each key) and the trace lines."""
    trace = os.path.join(root, "trace")
    if os.path.exists(trace):
        os.remove(trace)
    pid = terminal.start(argv, env, trace)
    try:
        mark = settle(pid, trace, 0)
        if to_menu and "Your choice:" not in terminal.screen()[0]:
            terminal.key("Escape")
            mark = settle(pid, trace, mark)
        start = mark
        screens = [terminal.screen()]
        for k in keys:
            terminal.key(k)
            mark = settle(pid, trace, mark)
            screens.append(terminal.screen())
        lines = read_text(trace).split("\n")[:-1]
        return mark - start, screens, lines, start
    finally:
        terminal.stop()


def floor_calls(floor, mode, *paths, cwd):
    """File calls of one floor mode: its run less the run that does nothing."""
    env = dict(os.environ)
    return (system_calls([floor, mode] + list(paths), env, cwd=cwd) -
            system_calls([floor, "none"], env, cwd=cwd))


FILE_WORK = {  # the floor's file work of each operation
    "browse": ("read", "B/LIST.DOC"),
    "change": ("save", "B/LIST.DOC"),
    "sort": ("save", "B/LIST.DOC"),
    "print": ("print", "B/LIST.DOC", "PRN"),
    "add": ("save", "B/ROOM.DOC"),
    "copy": ("copy", "B/LIST.DOC", "B/COPY.DOC"),
    "rename": ("rename", "B/LIST.DOC", "B/OTHER.DOC"),
}


def make_home(rosterix, root):
    """The program's home with the full list LIST and ROOM, 250 of its records."""
    home = fixtures.program_home(rosterix, root)
    csv = os.path.join(root, "room.csv")
    with open(os.path.join(root, "list.csv")) as f:
        lines = f.readlines()
    with open(csv, "w") as f:
        f.writelines(lines[:251])
    subprocess.run([rosterix, "import", csv, "--name", "ROOM"],
                   env=dict(os.environ, ROSTERIX_HOME=home), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return home


def measure_operation(name, rosterix, floor, template, root, terminal, show_trace):
    home = os.path.join(root, "run-home")
    shutil.rmtree(home, ignore_errors=True)
    shutil.copytree(template, home)
    base = {"TERM": "tmux-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
            "ROSTERIX_HOME": home, "PATH": os.environ.get("PATH", "")}
    keys = typed(OPERATIONS[name])
    calls, screens, lines, start = run_keys(terminal, [rosterix], base, keys, root, True)
    mine = lines[start:start + calls]
    if show_trace:
        print("\n".join(mine))
    # The flushes to disk the operation made, and the writes into a list file
    # itself (not through a shadow).
    flushes = sum(1 for line in mine if re.search(r"\b(fsync|fdatasync)\(", line))
    in_place = sum(1 for line in mine if re.search(r"\bpwrite64\(", line) and
                   _fd_of(line) in _list_fds(mine))
    screens_file = os.path.join(root, "screens")
    with open(screens_file, "wb") as f:
        for screen in screens:
            f.write(screen_bytes(screen))
    screen_calls, drawn, _, _ = run_keys(terminal, [floor, "screens", screens_file], base,
                                         keys, root, False)
    same = sum(1 for a, b in zip(screens, drawn) if cells_of(a[0]) == cells_of(b[0]) and
               a[1] == b[1])
    work = os.path.join(root, "work-home")
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(template, work)
    file_calls = floor_calls(floor, *FILE_WORK[name], cwd=work)
    return calls, screen_calls, file_calls, len(screens), same, flushes, in_place


def _fd_of(line):
    match = re.search(r"\b\w+\((\d+),", line)
    return match.group(1) if match else None


def _list_fds(lines):
    """The descriptors the lines open on a list file itself."""
    fds = set()
    for line in lines:
        match = re.search(r'openat\(\d+, "[^"]*\.DOC", O_RDWR[^)]*\) = (\d+)', line)
        if match:
            fds.add(match.group(1))
    return fds


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    show = sys.argv[sys.argv.index("--trace") + 1] if "--trace" in sys.argv else None
    if show:
        args = [a for a in args if a != show]
    rosterix = os.path.abspath(args[0] if args else "build/rosterix")
    floor = os.path.abspath(args[1] if len(args) > 1 else "build/benchmarks/rosterix_call_floor")
    for tool in ("tmux", "strace", "abook"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing: tools/install-deps.sh bench")
    root = tempfile.mkdtemp()
    terminal = Terminal(root)
    try:
        template = make_home(rosterix, root)
        print(f"{'operation':10}{'calls':>7}{'floor':>7}{'screen':>8}{'files':>7}{'ratio':>7}"
              f"{'screens':>9}{'flushes':>9}{'in place':>10}  goal {GOAL}x")
        names = [show] if show else list(OPERATIONS)
        for name in names:
            calls, screen, files, shown, same, flushes, in_place = measure_operation(
                name, rosterix, floor, template, root, terminal, show == name)
            total = screen + files
            verdict = "met" if calls <= GOAL * total else "NOT met"
            check = "" if same == shown else f"  (floor drew {same} of {shown} screens alike)"
            print(f"{name:10}{calls:>7}{total:>7}{screen:>8}{files:>7}{calls / total:>7.2f}"
                  f"{shown:>9}{flushes:>9}{in_place:>10}  {verdict}{check}")
        if not show:
            command_line(rosterix, floor, template, root)
    finally:
        terminal.stop()
        shutil.rmtree(root)


def command_line(rosterix, floor, template, root):
    """import and export, whole runs: the program, the floor (its process
    included) and the peer's conversion of the same list."""
    home = os.path.join(root, "run-home")
    shutil.rmtree(home, ignore_errors=True)
    shutil.copytree(template, home)
    csv = os.path.join(root, "list.csv")
    peer = fixtures.peer_home(root)
    book = os.path.join(peer, ".abook", "addressbook")
    env = dict(os.environ, ROSTERIX_HOME=home, HOME=peer)
    runs = [
        ("import", [rosterix, "import", csv, "--name", "COPY", "--replace"],
         [floor, "import", csv, os.path.join(home, "B", "COPY.DOC")],
         ["abook", "--convert", "--informat", "csv", "--infile", csv, "--outformat", "abook"]),
        ("export", [rosterix, "export", "LIST"],
         [floor, "export", os.path.join(home, "B", "LIST.DOC")],
         ["abook", "--convert", "--informat", "abook", "--infile", book, "--outformat",
          "csv"]),
    ]
    print(f"\n{'command':10}{'calls':>7}{'floor':>7}{'ratio':>7}{'peer':>7}{'ratio':>7}"
          f"  goal {GOAL}x of the floor and of the peer")
    for name, mine, least, theirs in runs:
        calls = system_calls(mine, env)
        floor_total = system_calls(least, env)
        peer_calls = system_calls(theirs, env)
        met = calls <= GOAL * floor_total and calls <= GOAL * peer_calls
        print(f"{name:10}{calls:>7}{floor_total:>7}{calls / floor_total:>7.2f}{peer_calls:>7}"
              f"{calls / peer_calls:>7.2f}  {'met' if met else 'NOT met'}")


if __name__ == "__main__":
    main()
