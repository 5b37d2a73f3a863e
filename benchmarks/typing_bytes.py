#!/usr/bin/env python3
"""Bytes the program sends to a real terminal per character typed into a form.

Runs the real program on a pseudo-terminal (xterm-256color, 80x25), creates a
list of one field, and types characters into the record form, counting the
bytes of terminal output each keystroke causes.

    benchmarks/typing_bytes.py build/rosterix
"""
import fcntl
import os
import pty
import select
import shutil
import struct
import sys
import tempfile
import termios
import time


def drain(fd, quiet=0.15, limit=5.0):
    """Reads output until the terminal has been quiet for `quiet` seconds."""
    total = 0
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            break
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        total += len(data)
    return total


def main():
    program = os.path.abspath(sys.argv[1])
    scratch = tempfile.mkdtemp(prefix="rosterix-typing-")
    home = os.path.join(scratch, "home")  # made by the program's first run
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(1, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", ROSTERIX_HOME=home, LANG="C.UTF-8")
        env.pop("NO_COLOR", None)
        os.execve(program, [program], env)
    try:
        drain(fd, quiet=0.5)
        for keys in [b"\x1bOP", b"1", b"\r", b"TYPING", b"\r", b"1", b"\r", b"\r", b"N", b"\r",
                     b"\r"]:
            os.write(fd, keys)
            drain(fd)
        counts = []
        for ch in b"The quick brown fox jumps over the lazy":
            os.write(fd, bytes([ch]))
            counts.append(drain(fd, quiet=0.1))
        os.write(fd, b"\x1b[D" * 5)  # Left: the cursor moves, nothing else
        moves = drain(fd, quiet=0.2)
        per_char = sum(counts) / len(counts)
        print(f"typed {len(counts)} characters: {sum(counts)} bytes, "
              f"{per_char:.1f} bytes per character (max {max(counts)}); "
              f"5 cursor moves: {moves} bytes")
        return 0 if per_char <= 12 else 1
    finally:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
