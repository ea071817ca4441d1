#!/usr/bin/env bash
# The program's window on a virtual X server carries the program's icon: its _NET_WM_ICON is
# the 64 x 64 picture that the build draws into the installed icon files.
# Usage: window_icon.sh PATH-OF-THE-EXECUTABLE (in the top of its build tree)
set -u
program=$1
icon="$(dirname "$(realpath "$program")")/dist/icons/64x64/apps/zovavere-coder.png"
source "$(dirname "${BASH_SOURCE[0]}")/lib/virtual_display.sh" xdotool xprop python3
[ -s "$icon" ] || fail "the build drew no $icon"
ZOVAVERE_HOST=window ZOVAVERE_SNAPSHOTS=$snaps "$program" </dev/null >"$work/stdout" 2>"$work/stderr" &
program_pid=$!

wait_for_screen 0 16 1 "Enter number?" >/dev/null || fail "the menu's prompt never showed"
find_window
xprop -id "$window" -notype 32c _NET_WM_ICON >"$work/icon.txt" 2>&1 || fail "xprop: $(cat "$work/icon.txt")"

# _NET_WM_ICON is the width, the height, then one ARGB cardinal per pixel, row by row.
python3 - "$work/icon.txt" "$icon" <<'PYTHON' || fail "the window's icon is not the installed icon"
import sys
from PIL import Image
text = open(sys.argv[1]).read()
if "=" not in text:
    sys.exit("the window has no _NET_WM_ICON: " + text.strip())
values = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()]
picture = Image.open(sys.argv[2])
assert picture.mode == "RGBA", "not an RGBA picture"
width, height = picture.size
pixels = [alpha << 24 | r << 16 | g << 8 | b for r, g, b, alpha in picture.getdata()]
# Fully transparent pixels may carry any colour.
def same(window_pixel, picture_pixel):
    return window_pixel == picture_pixel or (window_pixel >> 24 == 0 and picture_pixel >> 24 == 0)
if values[:2] != [width, height]:
    sys.exit(f"the window's icon is {values[:2]}, not {width} x {height}")
wrong = [i for i, (w, p) in enumerate(zip(values[2:], pixels)) if not same(w, p)]
if len(values) - 2 != len(pixels) or wrong:
    sys.exit(f"{len(wrong)} pixels differ, the first at {wrong[:1]}")
lit = {p for p in pixels if p >> 24}
if len(lit) < 3:
    sys.exit("the icon has fewer than three colours")
PYTHON
echo "window icon: ok"
