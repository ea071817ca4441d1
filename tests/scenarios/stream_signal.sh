#!/usr/bin/env bash
# SIGTERM while the program waits for a key on an open pipe ends it through the end sequence
# with status 128 + 15, not as the end of the input (a break, status 0): at the menu prompt and
# at the return-to-menu pause.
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

run_until() {  # keys, the transcript text to wait for
  mkfifo in
  (printf '%s' "$1"; sleep 60) >in &
  writer=$!
  ZOVAVERE_HOST=stream "$program" <in >out &
  local program_pid=$!
  for _ in $(seq 200); do
    grep -qF "$2" out 2>/dev/null && break
    sleep 0.05
  done
  grep -qF "$2" out || { echo "never saw: $2"; exit 1; }
  kill -TERM "$program_pid"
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
echo "SIGTERM at the prompt and at the pause: status 143"
