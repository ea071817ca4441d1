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

# check_frame PNG LEFT TOP RIGHT BOTTOM FRAME-COLOUR CAPTION-BOX CAPTION-COLOUR: the outline in
# its colour, black inside but for the caption's box, and no pixel of the frame's colour just
# outside it. Reads the palette PNG of a snapshot; prints what is wrong.
check_frame() {
  python3 - "$@" <<'PYTHON'
import sys
from PIL import Image
path, *numbers = sys.argv[1:]
left, top, right, bottom, colour, cl, ct, cr, cb, ccolour = map(int, numbers)
picture = Image.open(path)
assert picture.mode == "P", "not a palette picture"
pixel = lambda x, y: picture.getpixel((x, y))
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
find_window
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
