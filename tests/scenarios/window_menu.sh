#!/usr/bin/env bash
# The program in a real window on a virtual X server, driven by real key events: a bad menu
# choice, back to the menu, then Ctrl+C at its prompt. Checked through the snapshot files.
# Usage: window_menu.sh PATH-OF-THE-EXECUTABLE
set -u
program=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/virtual_display.sh" xdotool
ZOVAVERE_HOST=window ZOVAVERE_SNAPSHOTS=$snaps "$program" </dev/null >"$work/stdout" 2>"$work/stderr" &
program_pid=$!

# The colour row of a text row: its colour under every character but the blanks.
colour_row() {
  local text=$1 digit=$2 row='' i
  for ((i = 0; i < 80; i++)); do
    if ((i < ${#text})) && [ "${text:i:1}" != ' ' ]; then row+=$digit; else row+=0; fi
  done
  echo "$row"
}

# expect_screen SNAPSHOT ROW:COLOUR:TEXT...: every other row empty and black.
expect_screen() {
  local file=$1 entry row colour text i
  shift
  local texts=() colours=()
  for ((i = 1; i <= 30; i++)); do texts[i]=''; colours[i]=0; done
  for entry in "$@"; do
    row=${entry%%:*}; entry=${entry#*:}
    colour=${entry%%:*}; text=${entry#*:}
    texts[row]=$text; colours[row]=$colour
  done
  {
    for ((i = 1; i <= 30; i++)); do echo "${texts[i]}"; done
    echo
    for ((i = 1; i <= 30; i++)); do colour_row "${texts[i]}" "${colours[i]}"; done
  } >"$work/expected"
  diff "$work/expected" "$file" >"$work/diff" || fail "$(basename "$file") is not the expected screen:
$(cat "$work/diff")"
}

repeat() { local out='' i; for ((i = 0; i < $2; i++)); do out+=$1; done; echo "$out"; }

# The menu asks for a number.
menu=$(wait_for_screen 0 16 1 "Enter number?") || fail "the menu's prompt never showed"
find_window
timeout 10 xdotool windowfocus --sync "$window" || true

xdotool key 7 Return
bad=$(wait_for_screen "$menu" 1 1 "$(repeat ═ 25)Zovavere Coder V1.1b - ERROR") || fail "no bad-choice screen after 7"
expect_screen "$(snapshot "$bad").txt" \
  "1:E:$(repeat ═ 25)Zovavere Coder V1.1b - ERROR$(repeat ═ 25)" \
  "4:4:ERROR: Number must be from 1 to 5" \
  "6:A:Press any key to return to menu.."

xdotool key x
again=$(wait_for_screen "$bad" 16 1 "Enter number?") || fail "no menu after the key at the bad-choice screen"

# Ctrl+C at the prompt: "*Break*" after the typed text, then the end prompt, dismissed by a
# key. Keys before the prompt's short pause are dropped, so one is sent until the program ends.
xdotool type 42
xdotool key ctrl+c
while kill -0 "$program_pid" 2>/dev/null && in_time; do
  sleep 0.4
  xdotool key space 2>/dev/null
done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after Ctrl+C and a key"
wait "$program_pid"
status=$?
program_pid=

last=$(ls "$snaps" | grep -c '\.txt$')
((last > again)) || fail "no snapshot at the end of the program"
final=$(snapshot "$last").txt
[ "$(sed -n 16p "$final")" = "Enter number? 42*Break*" ] ||
  fail "row 16 at the end is \"$(sed -n 16p "$final")\", not \"Enter number? 42*Break*\""
[ "$(sed -n 17p "$final")" = "Hit any key to return to system" ] ||
  fail "row 17 at the end is \"$(sed -n 17p "$final")\", not the prompt"
[ "$(head -c 4 "${final%.txt}.png" | od -An -c | tr -d ' ')" = '211PNG' ] || fail "no PNG beside $final"
((status == 0)) || fail "exit status $status, not 0"
echo "window scenario passed ($last snapshots)"
