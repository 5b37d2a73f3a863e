#!/usr/bin/env bash
# Installs the Debian packages a build needs and the machine lacks.
#   tools/install-deps.sh run    what building and running the program needs
#   tools/install-deps.sh test   that, and what the tests, benchmarks and checks need
#   tools/install-deps.sh bench  that, and the peer program and the tools of the
#                                measurements from outside (benchmarks/README.md)
# Quiet when nothing is missing; asks apt-get (through sudo when not root) otherwise.
set -euo pipefail

what=${1:-test}
case "$what" in
run | test | bench) ;;
*) echo "usage: $0 run|test|bench" >&2; exit 2 ;;
esac

need=()
have_header() { local h; for h in "$@"; do [ -f "/usr/include/$h" ] && return 0; done; return 1; }

command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
have_header ncursesw/curses.h curses.h || need+=(libncurses-dev)
have_header csv.h || need+=(libcsv-dev)
have_header xlsxwriter.h || need+=(libxlsxwriter-dev)
have_header cairo/cairo-pdf.h || need+=(libcairo2-dev)
command -v pkg-config >/dev/null || need+=(pkg-config)
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ] || need+=(fonts-dejavu-core)
if [ "$what" != run ]; then
  command -v tmux >/dev/null || need+=(tmux)
  command -v clang-format >/dev/null || need+=(clang-format)
  have_header gtest/gtest.h || need+=(libgtest-dev)
  have_header gmock/gmock.h || need+=(libgmock-dev)
  have_header benchmark/benchmark.h || need+=(libbenchmark-dev)
  command -v mandoc >/dev/null || need+=(mandoc)
  command -v pdftotext >/dev/null || need+=(poppler-utils)
  command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
  command -v unzip >/dev/null || need+=(unzip)
  command -v jq >/dev/null || need+=(jq)
  command -v lintian >/dev/null || need+=(lintian)
  [ -d /usr/share/i18n/locales ] || need+=(locales)
fi
# The sharing test runs a CardDAV server and the sync tool; without them it
# is skipped, so they are asked for apart and may fail to install.
share=()
if [ "$what" != run ]; then
  command -v radicale >/dev/null || share+=(radicale)
  command -v vdirsyncer >/dev/null || share+=(vdirsyncer)
  command -v curl >/dev/null || share+=(curl)
fi
if [ "$what" = bench ]; then
  command -v abook >/dev/null || need+=(abook)
  command -v valgrind >/dev/null || need+=(valgrind)
  command -v strace >/dev/null || need+=(strace)
  command -v hyperfine >/dev/null || need+=(hyperfine)
fi
[ ${#need[@]} -eq 0 ] && [ ${#share[@]} -eq 0 ] && exit 0

# Without a way to install, the missing sharing packages only skip their test.
if [ ${#need[@]} -eq 0 ] &&
  { ! command -v apt-get >/dev/null || { [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; }; }; then
  echo "Not installed: ${share[*]}; the CardDAV sharing test will be skipped" >&2
  exit 0
fi
echo "Installing ${need[*]} ${share[*]}"
if ! command -v apt-get >/dev/null; then
  echo "apt-get not found: install ${need[*]} (or their equivalents) by hand" >&2
  exit 1
fi
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "not root and no sudo: install ${need[*]} as root" >&2; exit 1; }
  sudo=(sudo)
fi
"${sudo[@]}" apt-get update -q >/dev/null
if [ ${#need[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${need[@]}"
fi
if [ ${#share[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${share[@]}" ||
    echo "Could not install ${share[*]}: the CardDAV sharing test will be skipped" >&2
fi
