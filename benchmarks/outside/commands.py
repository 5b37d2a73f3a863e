#!/usr/bin/env python3
"""The program's commands against the peer address book's, from outside: wall
time by hyperfine (interleaved runs, medians) and system calls by strace.

  rosterix --version            against  abook --help
  rosterix export LIST (CSV)    against  abook --convert of its own book to CSV
                                (its csv format: allcsv aborts), both to standard output
  rosterix import list.csv      against  abook --convert of the CSV to its own
                                format (to standard output)

Beside the wall time: system calls, and user + system CPU time (means).

    benchmarks/outside/commands.py build/rosterix [runs]
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fixtures  # noqa: E402


def system_calls(argv, env, cwd=None):
    """System calls of one run (strace -f -c, total line)."""
    with tempfile.NamedTemporaryFile() as out:
        subprocess.run(["strace", "-f", "-c", "-o", out.name] + argv, env=env, cwd=cwd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        text = open(out.name).read()
    # The last line: % time, seconds, usecs/call, calls, [errors,] total.
    total = [line.split() for line in text.splitlines() if line.rstrip().endswith("total")]
    return int(total[-1][3])


def main():
    rosterix = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/rosterix")
    runs = sys.argv[2] if len(sys.argv) > 2 else "41"
    for tool in ("abook", "hyperfine", "strace"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing: tools/install-deps.sh bench")
    root = tempfile.mkdtemp()
    try:
        home = fixtures.program_home(rosterix, root)
        peer = fixtures.peer_home(root)
        csv = os.path.join(root, "list.csv")
        book = os.path.join(peer, ".abook", "addressbook")
        env = dict(os.environ, ROSTERIX_HOME=home, HOME=peer)
        pairs = [
            ("--version", [rosterix, "--version"], ["abook", "--help"]),
            ("export", [rosterix, "export", "LIST"],
             ["abook", "--convert", "--informat", "abook", "--infile", book,
              "--outformat", "csv"]),
            ("import", [rosterix, "import", csv, "--name", "COPY", "--replace"],
             ["abook", "--convert", "--informat", "csv", "--infile", csv,
              "--outformat", "abook"]),
        ]
        print(f"{'':10}{'rosterix':>12}{'abook':>12}{'ratio':>8}{'calls':>8}{'peer':>8}"
              f"{'cpu':>10}{'peer cpu':>10}{'ratio':>8}")
        for label, mine, theirs in pairs:
            report = os.path.join(root, "report.json")
            subprocess.run(["hyperfine", "-N", "--warmup", "5", "--runs", runs,
                            "--export-json", report, " ".join(mine), " ".join(theirs)],
                           env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           check=True)
            results = json.load(open(report))["results"]
            a, b = results[0]["median"], results[1]["median"]
            # user + system time, means over the runs
            cpu = [r["user"] + r["system"] for r in results]
            calls = system_calls(mine, env), system_calls(theirs, env)
            print(f"{label:10}{a * 1e3:>10.2f}ms{b * 1e3:>10.2f}ms{a / b:>8.2f}"
                  f"{calls[0]:>8}{calls[1]:>8}{cpu[0] * 1e3:>8.2f}ms{cpu[1] * 1e3:>8.2f}ms"
                  f"{cpu[0] / cpu[1]:>8.2f}")
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
