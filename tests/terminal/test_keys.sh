# Every key the program uses reaches ReadKey as its (character, scan code) pair,
# under the terminal types a user meets inside tmux. The helper shows each pair
# as "KEY <n> ch=<hex> ext=<hex>".
source "$(dirname "$0")/lib.sh" "$@"

# tmux key name (or "text:" and literal text), then the expected ch and ext.
KEYS=(
    "F1 00 3B" "F2 00 3C" "F3 00 3D" "F4 00 3E" "F5 00 3F"
    "F6 00 40" "F7 00 41" "F8 00 42" "F9 00 43" "F10 00 44"
    "Up 00 48" "Down 00 50" "Left 00 4B" "Right 00 4D"
    "Home 00 47" "End 00 4F" "PPage 00 49" "NPage 00 51" "IC 00 52" "DC 00 53"
    "C-Home 00 77" "C-End 00 75"
    "M-1 00 78" "M-2 00 79" "M-3 00 7A" "M-4 00 7B" "M-5 00 7C"
    "M-6 00 7D" "M-7 00 7E" "M-8 00 7F" "M-9 00 80" "M-0 00 81"
    "Enter 0D 00" "Escape 1B 00" "BSpace 08 00" "C-h 08 00" "Tab 09 00"
    "a 61 00" "Z 5A 00" "5 35 00" "Space 20 00" "C-a 01 00"
    "text:é 82 00" "text:ü 81 00" "text:½ AB 00"
    # Characters with no CP437 byte, or one that would pose as a control key
    # (the arrow is 1Bh, Esc), come as the code of a character a list cannot
    # hold (100h), for the value fields to say so.
    "text:€ 00 100" "text:← 00 100" "q 71 00"
    # The keypad, numeric or in application mode, types what is printed on it;
    # a line feed is Enter.
    "KP0 30 00" "KP1 31 00" "KP5 35 00" "KP9 39 00" "KP. 2E 00" "KP+ 2B 00"
    "KP- 2D 00" "KP* 2A 00" "KP/ 2F 00" "KPEnter 0D 00" "C-j 0D 00"
    # Sequences no binding knows are dropped whole (the Esc does not back out,
    # the tail is not typed): the next key shows as the next pair.
    "S-F1 skip" "C-Up skip" "M-Left skip" "text:\e[25~ skip" "text:\eO2P skip"
    "text:\e[[J skip" "x 78 00"
)

failures=()
for term in xterm-256color screen screen-256color tmux-256color linux vt220; do
    rx_start TERM=$term "$(rx_helper keyecho)"
    rx_wait_for "keyecho:"
    count=0
    for entry in "${KEYS[@]}"; do
        read -r key ch ext <<<"$entry"
        if [ "${key#text:}" != "$key" ]; then rx_type "$(printf '%b' "${key#text:}")"; else rx_keys "$key"; fi
        [ "$ch" = skip ] && continue
        count=$((count + 1))
        printf -v tag 'KEY %04d ' "$count"
        rx_wait_for "$tag"
        printf -v want 'KEY %04d ch=%s ext=%s' "$count" "$ch" "$ext"
        if ! rx_screen | grep -qF -- "$want"; then
            got=$(rx_screen | grep -o -- "${tag}ch=.. ext=.." | head -1)
            failures+=("TERM=$term $key: want '${want#KEY * }' got '${got#KEY * }'")
        fi
    done
done

if [ ${#failures[@]} -gt 0 ]; then
    printf '%s\n' "${failures[@]}" >&2
    rx_fail "${#failures[@]} keys mapped wrongly"
fi
rx_pass
