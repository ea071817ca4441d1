#!/usr/bin/env bash
# The opening show in a real window on a virtual X server: the snapshot taken when the
# 3-second pause begins holds the final frame and the caption; then choice 5 plays the closing
# screen and ends the program with status 0.
# Usage: window_opening.sh PATH-OF-THE-EXECUTABLE
set -u
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/virtual_display.sh" xdotool python3

ZOVAVERE_HOST=window ZOVAVERE_SNAPSHOTS=$snaps "$program" </dev/null >"$work/stdout" 2>"$work/stderr" &
program_pid=$!

snapshot() { printf '%s/%04d' "$snaps" "$1"; }

# check_frame PNG LEFT TOP RIGHT BOTTOM FRAME-COLOUR CAPTION-BOX CAPTION-COLOUR: the outline in
# its colour, black inside but for the caption's box, and no pixel of the frame's colour just
# outside it. Reads the 4-bit palette PNG of a snapshot; prints what is wrong.
check_frame() {
  python3 - "$@" <<'PYTHON'
import struct, sys, zlib
path, *numbers = sys.argv[1:]
left, top, right, bottom, colour, cl, ct, cr, cb, ccolour = map(int, numbers)
data = open(path, "rb").read()
position, idat, width, height = 8, b"", 0, 0
while position < len(data):
    length, kind = struct.unpack(">I4s", data[position:position + 8])
    body = data[position + 8:position + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
        assert depth == 4 and colour_type == 3, "not a 4-bit palette picture"
    elif kind == b"IDAT":
        idat += body
    position += 12 + length
raw, stride = zlib.decompress(idat), (width + 1) // 2
rows, previous = [], bytearray(stride)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a, b = line[i - 1] if i else 0, previous[i]
        c = previous[i - 1] if i else 0
        if kind == 1: line[i] = (line[i] + a) & 255
        elif kind == 2: line[i] = (line[i] + b) & 255
        elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    previous = line
pixel = lambda x, y: rows[y][x // 2] >> 4 if x % 2 == 0 else rows[y][x // 2] & 15
for y in range(top - 1, bottom + 2):
    for x in range(left - 1, right + 2):
        inside = left <= x <= right and top <= y <= bottom
        edge = inside and (x in (left, right) or y in (top, bottom))
        in_caption = cl <= x <= cr and ct <= y <= cb
        p = pixel(x, y)
        ok = p == colour if edge else (p in (0, ccolour) if in_caption else p == 0) if inside else p != colour
        if not ok:
            print(f"pixel ({x}, {y}) is {p}")
            sys.exit(1)
PYTHON
}

# The opening's caption: the snapshot at the start of its 3-second pause.
caption=$(wait_for_screen 0 16 36 "Zovavere...") || fail "the opening caption never showed"
problem=$(check_frame "$(snapshot "$caption").png" 268 235 372 259 9 280 240 367 255 14) ||
  fail "snapshot $caption does not show the final frame: $problem"
# Line 47 holds the colours of row 16 (30 rows of text and an empty line come first).
colours=$(sed -n 47p "$(snapshot "$caption").txt")
[ "${colours:35:11}" = EEEEEEEEEEE ] || fail "the caption is not yellow: ${colours:35:11}"

menu=$(wait_for_screen "$caption" 16 1 "Enter number?") || fail "the menu never followed the show"
window=$(timeout 20 xdotool search --sync --name '^Zovavere Coder V1\.1b$' | head -n 1)
[ -n "$window" ] || fail "no window titled \"Zovavere Coder V1.1b\""
timeout 10 xdotool windowfocus --sync "$window" || true
xdotool key 5 Return

closing=$(wait_for_screen "$menu" 16 35 "Zovavere 2000") || fail "no closing caption after choice 5"
problem=$(check_frame "$(snapshot "$closing").png" 264 235 380 259 2 272 240 375 255 10) ||
  fail "snapshot $closing does not show the closing frame: $problem"

while kill -0 "$program_pid" 2>/dev/null && in_time; do sleep 0.2; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after the closing screen"
wait "$program_pid"
status=$?
program_pid=
((status == 0)) || fail "exit status $status, not 0"
echo "window opening scenario passed (caption in snapshot $caption, closing in $closing)"
