#!/usr/bin/env python3
"""Instructions of one full-screen change: the program's console against
ncurses alone, on a pseudo-terminal of 80x25 (xterm-256color), counted by
callgrind inside the function Change of rosterix_screen_flush.

    benchmarks/outside/screen_flush.py build/benchmarks/rosterix_screen_flush
"""
import glob
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import startup  # noqa: E402


def change_instructions(binary, mode):
    out = tempfile.mkdtemp()
    name = os.path.join(out, "cg.out")
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("NO_COLOR", None)
    pid, fd = startup.spawn(["valgrind", "--tool=callgrind", f"--callgrind-out-file={name}",
                             "--collect-atstart=no", "--toggle-collect=Change", binary, mode], env)
    while True:
        startup.drain(fd)
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done:
            break
    os.close(fd)
    total = None
    for path in glob.glob(name + "*"):
        with open(path) as f:
            for line in f:
                if line.startswith("summary:") or line.startswith("totals:"):
                    total = int(line.split()[1])
    shutil.rmtree(out)
    return total


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/benchmarks/rosterix_screen_flush"
    program = change_instructions(binary, "program")
    floor = change_instructions(binary, "ncurses")
    print(f"full-screen change: program {program} instructions, ncurses alone {floor}, "
          f"ratio {program / floor:.2f}")


if __name__ == "__main__":
    main()
