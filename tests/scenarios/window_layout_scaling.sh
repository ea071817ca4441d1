#!/usr/bin/env bash
# The program in a real window on a virtual X server with no window manager: a German keyboard
# layout typing the name of an existing "Grüße.txt", which is coded; the picture after each
# resize and in full screen checked on an xwd picture of the window against the snapshot;
# the window's minimum size; and a Ctrl+Break held through the end prompt, which a key press
# after it ends, with the line on standard error.
# Usage: window_layout_scaling.sh PATH-OF-THE-EXECUTABLE
set -u
program=$(realpath "$1")
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/lib/virtual_display.sh" xdotool python3 xwd xwininfo xprop setxkbmap

mkdir -p "$work/files"
printf 'Gruesse\r\n' >"$work/files/Grüße.txt"
(cd "$work/files" && exec env ZOVAVERE_HOST=window ZOVAVERE_SNAPSHOTS="$snaps" "$program") </dev/null >"$work/stdout" 2>"$work/stderr" &
program_pid=$!

menu=$(wait_for_screen 0 16 1 "Enter number?") || fail "the menu's prompt never showed"
find_window
timeout 10 xdotool windowfocus --sync "$window" || true
xprop -id "$window" WM_NORMAL_HINTS | grep -q "minimum size: 640 by 480" ||
  fail "the window sets no minimum size of 640 x 480: $(xprop -id "$window" WM_NORMAL_HINTS)"

# --- German layout: "ü" and "ß" come from their own keys.
setxkbmap -layout de || fail "setxkbmap could not set the German layout"
xdotool key 3 Return
asked=$(wait_for_screen "$menu" 4 1 "Enter file name?") || fail "choice 3 asked for no file name"
xdotool type --delay 30 "Grüße.txt"
xdotool key Return
coded=$(wait_for_screen "$asked" 11 1 "Press any key to return to menu..") ||
  fail "coding Grüße.txt did not end at the pause: $(sed -n 1,12p "$(snapshot "$(ls "$snaps" | grep -c '\.txt$')").txt")"
[ "$(sed -n 9p "$(snapshot "$coded").txt")" = "Your coded file is called: Grüße.cod" ] ||
  fail "row 9 is \"$(sed -n 9p "$(snapshot "$coded").txt")\""
[ -s "$work/files/Grüße.cod" ] || fail "no Grüße.cod beside Grüße.txt"
setxkbmap -layout us

# --- The picture at each size: width height scale (0: below 640 x 480, scaled down smoothly).
geometry() { xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'; }
# check_picture SCALE: the window's picture, once it is drawn at its size, against the snapshot.
check_picture() {
  local problem
  for _ in $(seq 40); do
    sleep 0.3
    xwd -silent -id "$window" -out "$work/window.xwd" || continue
    problem=$(python3 "$here/lib/window_picture.py" "$work/window.xwd" "$(snapshot "$coded").png" "$1") && return 0
  done
  fail "at $(geometry): $problem"
}
xdotool windowmove "$window" 0 0
sizes=("1000 800 1" "1280 1000 2" "600 400 0" "700 500 1")
for entry in "${sizes[@]}"; do
  read -r width height scale <<<"$entry"
  xdotool windowsize "$window" "$width" "$height"
  check_picture "$scale"
done
echo "the picture at every size as expected"

# --- Alt+Enter: the whole screen without a window manager, then the window back at its size.
before=$(geometry)
xdotool key alt+Return
for _ in $(seq 30); do [ "$(geometry)" = "0 0 1280 1024" ] && break; sleep 0.2; done
[ "$(geometry)" = "0 0 1280 1024" ] || fail "full screen is $(geometry), not 0 0 1280 1024"
check_picture 2
xdotool key alt+Return
for _ in $(seq 30); do [ "$(geometry)" = "$before" ] && break; sleep 0.2; done
[ "$(geometry)" = "$before" ] || fail "after full screen the window is $(geometry), not $before"
echo "full screen and back as expected"

# --- Ctrl+Break held at the menu: "*Break*", then the end prompt, which the held keys do not
# end; a key pressed after them does.
xdotool key x
again=$(wait_for_screen "$coded" 16 1 "Enter number?") || fail "no menu after the pause"
xdotool keydown ctrl+Scroll_Lock
prompt=$(wait_for_screen "$again" 17 1 "Hit any key to return to system") || fail "no end prompt after Ctrl+Break"
sleep 3
kill -0 "$program_pid" 2>/dev/null || fail "the end prompt ended while Ctrl+Break was held"
xdotool keyup Scroll_Lock ctrl
sleep 0.5
kill -0 "$program_pid" 2>/dev/null || fail "the end prompt ended when Ctrl+Break was let go"
xdotool key space
while kill -0 "$program_pid" 2>/dev/null && in_time; do sleep 0.2; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after a key at the end prompt"
wait "$program_pid"
status=$?
program_pid=
((status == 0)) || fail "exit status $status after the break, not 0"
[ "$(cat "$work/stderr")" = "zovavere-coder: *Break*" ] || fail "standard error is not \"zovavere-coder: *Break*\""
echo "window layout and scaling scenario passed (end prompt in snapshot $prompt)"
