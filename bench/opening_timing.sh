#!/usr/bin/env bash
# The opening's timing in a real window on a virtual X server, run by hand:
#   bench/opening_timing.sh build/zovavere-coder [RUNS]
# For each run: the time from the launch to the first frame (the snapshot of the first wait,
# taken as the frame is shown), and from there to the caption's 3-second pause (the 1-second
# pause, the random-character screen and the growing frame). Targets: under 250 ms for the
# first, about 1 s + 2 s for the second.
set -u
program=$1
runs=${2:-5}
work=$(mktemp -d)
snaps=$work/snapshots
mkdir -p "$snaps"
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

exec {display_fd}>"$work/display"
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec {display_fd}>&-
until [ -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=:$(head -n 1 "$work/display")

milliseconds() { echo $(($(date +%s%N) / 1000000)); }

for ((run = 1; run <= runs; run++)); do
  rm -f "$snaps"/*
  start=$(milliseconds)
  ZOVAVERE_HOST=window ZOVAVERE_SNAPSHOTS=$snaps "$program" </dev/null >/dev/null 2>&1 &
  pid=$!
  until [ -e "$snaps/0001.txt" ]; do sleep 0.002; done
  first=$(milliseconds)
  until [ -e "$snaps/0002.txt" ]; do sleep 0.005; done
  caption=$(milliseconds)
  kill "$pid"
  wait "$pid" 2>/dev/null
  echo "run $run: first frame after $((first - start)) ms, caption $((caption - first)) ms later"
done
