#!/usr/bin/env bash
# Fails when an include in src/ points up the layer order:
#   common < platform < storage < screen < config < lists < entry, retrieval, printing
#   < exchange < startup
# The three feature layers do not include each other.
set -u
src="${1:-$(dirname "$0")/../../src}"
cd "$src" || exit 2

rank() {
    case "$1" in
    common) echo 0 ;; platform) echo 1 ;; storage) echo 2 ;; screen) echo 3 ;;
    config) echo 4 ;; lists) echo 5 ;; entry | retrieval | printing) echo 6 ;;
    exchange) echo 7 ;; startup) echo 8 ;; *) echo -1 ;;
    esac
}

bad=0
while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/^[^:]*:[0-9]+:#include "([^"]*)".*/\1/' <<<"$line")
    from=${file%%/*}
    to=${target%%/*}
    [ "$to" = "$target" ] && continue # a generated header beside the build
    rf=$(rank "$from")
    rt=$(rank "$to")
    if [ "$rf" -lt 0 ] || [ "$rt" -lt 0 ]; then
        echo "unknown layer: $line"
        bad=1
    elif [ "$rt" -gt "$rf" ]; then
        echo "include points up: $line"
        bad=1
    elif [ "$rt" -eq "$rf" ] && [ "$from" != "$to" ]; then
        echo "feature layers include each other: $line"
        bad=1
    fi
done < <(grep -rnE '^#include "' --include='*.h' --include='*.cpp' -- *)
[ "$bad" -eq 0 ] && echo "includes point down only"
exit "$bad"
