#!/usr/bin/env bash
# The opening's timing in a real window on a virtual X server, run by hand:
#   bench/opening_timing.sh build/zovavere-coder [RUNS]
# For each run: the time from the launch to the first frame (the snapshot of the first wait,
# taken as the frame is shown), and from there to the caption's 3-second pause (the 1-second
# pause, the random-character screen and the growing frame). Targets: under 250 ms for the
# first, about 1 s + 2 s for the second.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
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
start_virtual_display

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
  wait "$pid" 2>/dev/null || true  # (its status is the signal's)
  echo "run $run: first frame after $((first - start)) ms, caption $((caption - first)) ms later"
done
