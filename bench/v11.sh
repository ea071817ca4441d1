#!/usr/bin/env bash
# v1.1 code and decode of a 1,000,000-line text file (about 64 MiB) through the stream host,
# against tr over the same file, with the peak memory of each beside that of a 1,000-line file.
# Run by hand:  bench/v11.sh build/zovavere-coder
set -euo pipefail
program="$(realpath "${1:-build/zovavere-coder}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C

# Lines of 65 printable characters (codes 32-126, so every difference fits) and CR LF.
make_text() {
  awk -v lines="$1" 'BEGIN {
    for (c = 32; c < 127; ++c) alphabet = alphabet sprintf("%c", c)
    for (i = 0; i < lines; ++i) {
      start = i % 95; line = substr(alphabet alphabet, start + 1, 65)
      printf "%s\r\n", line
    }
  }'
}

# The best wall-clock seconds of three runs of one command, and its peak resident kilobytes.
measure() {
  local best="" peak=0
  for _ in 1 2 3; do
    "$prepare"
    local start=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o memory "$@" >/dev/null
    local seconds
    seconds=$(echo "$EPOCHREALTIME - $start" | bc -l)
    if [[ -z $best ]] || (($(echo "$seconds < $best" | bc -l))); then best=$seconds; fi
    (($(cat memory) > peak)) && peak=$(cat memory)
  done
  echo "$best $peak"
}

# Each run starts from the same files: the output of an earlier run would be appended to.
prepare=true
fresh_code() { rm -f text.c11; }
fresh_decode() { rm -f copy.txt; }

run_program() {  # keys on standard input, the transcript to /dev/null
  printf '%s' "$1" | ZOVAVERE_HOST=stream "$program" >/dev/null
}
export -f run_program
export program

report() {
  local lines=$1
  rm -f text.txt text.c11 copy.c11 copy.txt tr.out
  make_text "$lines" >text.txt
  local size
  size=$(stat -c %s text.txt)
  prepare=true
  read -r tr_time _ < <(measure bash -c 'tr "a-y" "b-z" <text.txt >tr.out')
  prepare=fresh_code
  read -r code_time code_memory < <(measure bash -c "run_program $'1\ntext.txt\n\n5\n'")
  cp text.c11 copy.c11
  prepare=fresh_decode
  read -r decode_time decode_memory < <(measure bash -c "run_program $'2\ncopy.c11\n\n5\n'")
  cmp -s text.txt copy.txt || { echo "decoded text differs for $lines lines" >&2; exit 1; }
  printf '%9d lines, %10d bytes: tr %7.3f s | CodeV11 %7.3f s = %5.2f x tr, peak %6d KiB | DecodeV11 %7.3f s = %5.2f x tr, peak %6d KiB\n' \
    "$lines" "$size" "$tr_time" "$code_time" "$(echo "$code_time / $tr_time" | bc -l)" "$code_memory" \
    "$decode_time" "$(echo "$decode_time / $tr_time" | bc -l)" "$decode_memory"
}

report 1000
small_code_memory=$code_memory small_decode_memory=$decode_memory
report 1000000
printf 'peak memory growth from 1,000 to 1,000,000 lines: CodeV11 %d KiB, DecodeV11 %d KiB (aim: below 1024)\n' \
  $((code_memory - small_code_memory)) $((decode_memory - small_decode_memory))
