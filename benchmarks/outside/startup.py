#!/usr/bin/env python3
"""Start-up of the program against the peer address book, measured from outside.

Each program is started on a pseudo-terminal (80x25, xterm-256color) with the
full list in its home and watched until it blocks reading its first key (its
/proc/PID/syscall shows a read or poll of the terminal). Reported, as medians
of interleaved runs:
  first screen   wall time from the start to that first key read
  libraries      shared objects mapped at that moment
  instructions   to the first key read (callgrind, dumped before the read)
  system calls   to the first key read (strace)

    benchmarks/outside/startup.py build/rosterix [runs]
"""
import fcntl
import glob
import os
import pty
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixtures  # noqa: E402

TERMINAL_READS = ("0 0x0 ", "7 ", "23 ", "271 ")  # read(0,...), poll, select, ppoll


def waiting_for_key(pid):
    try:
        with open(f"/proc/{pid}/syscall") as f:
            call = f.read()
    except OSError:
        return False
    return call.startswith(TERMINAL_READS)


def spawn(argv, env):
    """argv on a new pseudo-terminal of 80x25: (pid, master fd)."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


def drain(fd):
    try:
        while True:
            r, _, _ = select.select([fd], [], [], 0)
            if not r:
                return
            if not os.read(fd, 65536):
                return
    except OSError:
        return


def finish(pid, fd):
    os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        drain(fd)
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        time.sleep(0.005)
    else:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    os.close(fd)


def first_screen(argv, env):
    """Seconds to the first key read, and the shared objects mapped then."""
    start = time.perf_counter()
    pid, fd = spawn(argv, env)
    while True:
        drain(fd)
        if waiting_for_key(pid):
            elapsed = time.perf_counter() - start
            break
        if time.perf_counter() - start > 30:
            raise RuntimeError(f"{argv[0]} never read a key")
    libraries = set()
    with open(f"/proc/{pid}/maps") as f:
        for line in f:
            path = line.split()[-1] if len(line.split()) >= 6 else ""
            if ".so" in path:
                libraries.add(path)
    finish(pid, fd)
    return elapsed, len(libraries)


def environments(rosterix, root):
    base = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    base.pop("NO_COLOR", None)
    program = dict(base, ROSTERIX_HOME=fixtures.program_home(rosterix, root))
    peer = dict(base, HOME=fixtures.peer_home(root))
    return program, peer


def instructions(argv, env, read_function):
    """Instructions executed before the first call of read_function."""
    out = tempfile.mkdtemp()
    pattern = os.path.join(out, "cg.out")
    pid, fd = spawn(["valgrind", "--tool=callgrind", f"--callgrind-out-file={pattern}",
                     f"--dump-before={read_function}"] + argv, env)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        drain(fd)
        if glob.glob(pattern + ".*"):
            break
        time.sleep(0.02)
    time.sleep(0.2)
    finish(pid, fd)
    total = None
    for name in sorted(glob.glob(pattern + ".*")):
        with open(name) as f:
            for line in f:
                if line.startswith("summary:"):
                    total = int(line.split()[1])
        break
    shutil.rmtree(out)
    return total


def system_calls(argv, env):
    """System calls made before the first read of the terminal."""
    out = tempfile.mkdtemp()
    trace = os.path.join(out, "trace")
    pid, fd = spawn(["strace", "-o", trace] + argv, env)
    deadline = time.monotonic() + 30
    count = None
    while time.monotonic() < deadline and count is None:
        drain(fd)
        time.sleep(0.02)
        try:
            with open(trace) as f:
                lines = f.readlines()
        except OSError:
            continue
        for i, line in enumerate(lines):
            if re.match(r"(read\(0,|poll\(\[\{fd=0|select\(1,|pselect6\(1,)", line) and \
                    not line.rstrip().endswith(")") and "resumed" not in line:
                count = i
                break
            if re.match(r"(read\(0,|poll\(\[\{fd=0)", line) and "<unfinished" in line:
                count = i
                break
        else:
            # A read still under way shows as a line without its result yet.
            if lines and re.match(r"(read\(0,|poll\(\[\{fd=0)", lines[-1]) and \
                    " = " not in lines[-1]:
                count = len(lines) - 1
    finish(pid, fd)
    shutil.rmtree(out)
    return count


def main():
    rosterix = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/rosterix")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 21
    peer_bin = shutil.which("abook")
    if peer_bin is None:
        sys.exit("the peer address book is missing: tools/install-deps.sh bench")
    root = tempfile.mkdtemp()
    try:
        program_env, peer_env = environments(rosterix, root)
        programs = {"rosterix": ([rosterix], program_env),
                    "abook": ([peer_bin], peer_env)}
        times = {name: [] for name in programs}
        libraries = {}
        for _ in range(runs):
            for name, (argv, env) in programs.items():
                elapsed, libs = first_screen(argv, env)
                times[name].append(elapsed)
                libraries[name] = libs
        reads = {"rosterix": "wget_wch", "abook": "wgetch"}
        ins = {name: instructions(argv, env, reads[name]) for name, (argv, env) in programs.items()}
        calls = {name: system_calls(argv, env) for name, (argv, env) in programs.items()}
        print(f"{'':14}{'rosterix':>12}{'abook':>12}{'ratio':>8}")
        r, p = statistics.median(times["rosterix"]), statistics.median(times["abook"])
        print(f"{'first screen':14}{r * 1e3:>10.2f}ms{p * 1e3:>10.2f}ms{r / p:>8.2f}")
        for label, values in (("instructions", ins), ("system calls", calls),
                              ("libraries", libraries)):
            a, b = values["rosterix"], values["abook"]
            ratio = f"{a / b:>8.2f}" if a and b else ""
            print(f"{label:14}{a!s:>12}{b!s:>12}{ratio}")
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
