#!/usr/bin/env bash
# v1.1 code of about a million lines in a real window on a virtual X server against the same
# on the stream host: the time from the Enter that ends the file name to the wait that follows
# the operation (both read from the snapshot files), alternately five times each; medians and
# ratio; then the wake-ups a second while the program waits at the menu. Needs Xvfb and
# xdotool. Run by hand (builds build-bench/ in Release unless a program is given):
#   bench/window_v11.sh [LINES [LENGTH [PROGRAM [WORK-DIRECTORY]]]]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_arguments "$@"  # length, program, bench_program and the work directory (its size unused)
lines_wanted=${1:-1000000}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "needs $tool: apt-get install xvfb xdotool" >&2; exit 1; }
done
snaps=$work/snapshots
mkdir -p "$snaps"
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
start_virtual_display

make_text text.txt $((lines_wanted * (length + 2))) "$length"
lines=$(wc -l <text.txt)

modified() { stat -c %.9Y "$1"; }
# await TEXT: the number of the first complete snapshot (its .txt has 61 lines) that shows TEXT.
await() {
  local file
  for (( ; ; )); do
    for file in "$snaps"/*.txt; do
      [ -e "$file" ] && [ "$(grep -c '' "$file")" = 61 ] && grep -q "$1" "$file" && { basename "$file" .txt; return; }
    done
    sleep 0.002
  done
}
png() { echo "$snaps/$1.png"; }

# One stream run: from the snapshot of the file-name prompt to the one of the next wait.
stream_round() {
  rm -f "$snaps"/* text.c11
  printf '1\ntext.txt\n\n5\n' | ZOVAVERE_HOST=stream ZOVAVERE_SNAPSHOTS=$snaps "$bench_program" >/dev/null
  echo "$(modified "$(png "$(await 'Press any key')")") - $(modified "$(png "$(await 'Enter filename')")")" | bc -l
}

# One window run: from the Enter after the typed name to the snapshot of the next wait.
window_round() {
  rm -f "$snaps"/* text.c11
  ZOVAVERE_HOST=window ZOVAVERE_SNAPSHOTS=$snaps "$bench_program" </dev/null >/dev/null 2>&1 &
  program_pid=$!
  await 'Enter number' >/dev/null
  local window start
  window=$(xdotool search --sync --name '^Zovavere Coder V1\.1b$' | head -n 1)
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool type 1
  xdotool key Return
  await 'Enter filename' >/dev/null
  xdotool type text.txt
  start=$EPOCHREALTIME
  xdotool key Return
  echo "$(modified "$(png "$(await 'Press any key')")") - $start" | bc -l
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=
}

window_times=() stream_times=()
for ((round = 0; round < rounds; round++)); do
  window_times+=("$(window_round)")
  stream_times+=("$(stream_round)")
done
window_median=$(median "${window_times[@]}")
stream_median=$(median "${stream_times[@]}")
# Wake-ups while nothing happens: the program's context switches (all its threads) in ten
# seconds at the menu's prompt.
ZOVAVERE_HOST=window ZOVAVERE_SNAPSHOTS=$snaps "$bench_program" </dev/null >/dev/null 2>&1 &
program_pid=$!
rm -f "$snaps"/*
await 'Enter number' >/dev/null
sleep 1
switches() { cat /proc/"$program_pid"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }
before=$(switches)
sleep 10
idle=$(( ($(switches) - before) / 10 ))
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=

echo "v1.1 code of $lines lines (mean length $length), medians of $rounds"
printf 'window %.3f s, stream %.3f s: %s x the stream host, %s ns a line in the window\n' "$window_median" \
  "$stream_median" "$(ratio "$window_median" "$stream_median")" "$(per_line_ns "$window_median" "$lines")"
echo "idle at the menu: $idle wake-ups a second"
