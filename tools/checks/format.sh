#!/usr/bin/env bash
# Fails when a C++ file of the project is not formatted as .clang-format says.
set -u
cd "$(dirname "$0")/../.." || exit 2
command -v clang-format >/dev/null || { echo "clang-format not found"; exit 1; }
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
