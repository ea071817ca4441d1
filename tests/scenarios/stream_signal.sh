#!/usr/bin/env bash
# SIGTERM while the program waits for a key on an open pipe ends it through the end sequence
# with status 128 + 15, not as the end of the input (a break, status 0): at the menu prompt, at
# the return-to-menu pause, and in the middle of coding an input that never ends. A named pipe
# as the input file neither blocks the opening nor hangs the program.
set -euo pipefail
program="$1"
work="$(mktemp -d)"
writer=
cleanup() {
  [ -n "$writer" ] && kill "$writer" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

run_until() {  # keys, the transcript text or the file to wait for
  mkfifo in
  (printf '%s' "$1"; sleep 60) >in &
  writer=$!
  ZOVAVERE_HOST=stream "$program" <in >out &
  local program_pid=$!
  seen() { grep -qF "$1" out 2>/dev/null || [ -e "$1" ]; }
  for _ in $(seq 200); do
    seen "$2" && break
    sleep 0.05
  done
  seen "$2" || { echo "never saw: $2"; exit 1; }
  kill -TERM "$program_pid"
  for _ in $(seq 200); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$program_pid" 2>/dev/null; then
    kill -KILL "$program_pid"
    echo "waiting for \"$2\": SIGTERM was not heard"
    exit 1
  fi
  local status=0
  wait "$program_pid" || status=$?
  kill "$writer" 2>/dev/null || true
  wait "$writer" 2>/dev/null || true
  writer=
  rm -f in
  if [ "$status" -ne 143 ]; then
    echo "waiting for \"$2\": exit status $status, expected 143"
    exit 1
  fi
  if grep -qF "*Break*" out; then
    echo "waiting for \"$2\": a signal was taken for a break"
    exit 1
  fi
}

run_until '' 'Enter number? '
run_until $'7\n' 'Press any key to return to menu..'
ln -s /dev/zero endless.txt  # zeros are dropped by the reader: a line that never ends
run_until $'3\nendless.txt\n' 'endless.cod'
echo "SIGTERM at the prompt, at the pause and while coding: status 143"

mkfifo pipe.txt
status=0
printf '3\npipe.txt\n' | timeout 20 env ZOVAVERE_HOST=stream "$program" >out || status=$?
if [ "$status" -ne 0 ] || ! grep -qF "File coded" out; then
  echo "a named pipe with no writer as the input: status $status, expected an empty file coded"
  exit 1
fi
echo "a named pipe as the input reads as an empty file"

# SIGTERM in the middle of a v1.1 coding of lines that never end: the transcript holds whole
# progress lines numbered on from 1, and the .c11 file whole pairs, at least one for every
# progress line shown.
mkfifo lines.txt
(yes $'ab\r' >lines.txt 2>/dev/null) &
lines_writer=$!
run_until $'1\nlines.txt\n' 'Line  2000  difference'
kill "$lines_writer" 2>/dev/null || true
wait "$lines_writer" 2>/dev/null || true
shown=$(sed -n '/^Coding\.\.$/,$p' out | tail -n +2)
if ! printf '%s\n' "$shown" | awk '$0 != "Line  " NR "  difference =  " $5 " " || $5 < 1 || $5 > 126 { exit 1 }'; then
  echo "SIGTERM while coding v1.1: the progress lines are not whole lines numbered from 1"
  exit 1
fi
count=$(printf '%s\n' "$shown" | wc -l)
file_lines=$(wc -l <lines.c11)
if [ $((file_lines % 2)) -ne 1 ] || [ $(((file_lines - 1) / 2)) -lt "$count" ]; then
  echo "SIGTERM while coding v1.1: $file_lines lines in the .c11 file for $count progress lines"
  exit 1
fi
echo "SIGTERM while coding v1.1: $count whole progress lines, $(((file_lines - 1) / 2)) whole pairs"
