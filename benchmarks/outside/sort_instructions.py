#!/usr/bin/env python3
"""Instructions of one sort of the full list by three keys and its save, at
592 KB and at 150 KB: the sort benchmark run once under callgrind, the
inclusive cost of one SortAndSave (the sort and the save, no set-up).

    benchmarks/outside/sort_instructions.py build/benchmarks/rosterix_sort_bench
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def instructions(binary, kb):
    out = tempfile.mkdtemp()
    name = os.path.join(out, "cg.out")
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={name}",
                    binary, f"--benchmark_filter=SortFullList/memory_kb:{kb}/save:1$",
                    "--benchmark_min_time=0.01"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    text = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--tree=caller", name],
                          capture_output=True, text=True, check=True).stdout
    shutil.rmtree(out)
    # "<cost>  < caller (<n>x)" then "<cost>  *  ...SortAndSave": cost per call.
    match = re.search(r"([\d,]+) \([^)]*\)\s+<[^\n]*\((\d+)x\)[^\n]*\n\s*[\d,]+ \([^)]*\)\s+\*\s+"
                      r"[^\n]*SortAndSave", text)
    cost, calls = int(match.group(1).replace(",", "")), int(match.group(2))
    return cost // calls


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/benchmarks/rosterix_sort_bench"
    for kb in (592, 150):
        print(f"sort and save at {kb} KB: {instructions(binary, kb)} instructions")


if __name__ == "__main__":
    main()
