#!/usr/bin/env bash
# v1.0 code and decode of a 256 MiB text file through the stream host, against tr making the
# same byte mapping of the same file; then the peak memory of both next to a 1 MiB file.
# Run by hand: bench/v10.sh [path of zovavere-coder] [work directory]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="$(realpath "${1:-$root/build/zovavere-coder}")"
work="$(mktemp -d "${2:-${TMPDIR:-/tmp}}/zovavere-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C
runs=3

if [ ! -x /usr/bin/time ]; then
  echo "needs GNU time: apt-get install time" >&2
  exit 1
fi

# The byte mapping of the v1.0 offset (128) on what ordinary text holds: every code below 128
# but CR and LF goes up by 128, the line ends stay.
plain='\000-\011\013\014\016-\177'
coded='\200-\211\213\214\216-\377'

# 1 MiB of ordinary CR LF lines of 1 to 14 words, then 256 copies of it.
awk 'BEGIN {
  srand(7)
  n = split("the of and to in is was that for on with as by at from his it an were are which this be or has had not but also first one their its new after who they have her she two been other when there all during into school time may years more most only over city some world would where later up such used many can state about national out known university united then made", words, " ")
  while (total < 1048576) {
    count = int(rand() * 14) + 1
    line = ""
    for (i = 0; i < count; i++) line = line (i ? " " : "") words[int(rand() * n) + 1]
    if (rand() < 0.3) line = toupper(substr(line, 1, 1)) substr(line, 2) "."
    printf "%s\r\n", line
    total += length(line) + 2
  }
}' >small.txt
for _ in $(seq 256); do cat small.txt; done >big.txt

# The fastest of a few runs of a command in $best (seconds), the last run's peak memory in
# $peak (KiB). $fresh is removed before each run, since the program appends to its output.
measure() {
  local seconds
  best=""
  for _ in $(seq "$runs"); do
    rm -f "$fresh"
    "$@" >/dev/null 2>time.txt <keys.txt || true
    seconds="$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' time.txt)"
    if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then best="$seconds"; fi
  done
  peak="$(awk -F': ' '/Maximum resident set size/ {print $2}' time.txt)"
}

program_code() {  # $1: the .txt file; leaves $1's .cod
  fresh="${1%.txt}.cod"
  printf '3\n%s\n\n5\n' "$1" >keys.txt
  measure env ZOVAVERE_HOST=stream /usr/bin/time -v "$program"
}
program_decode() {  # $1: the .cod file; leaves a fresh .txt beside it
  fresh="${1%.cod}.txt"
  printf '4\n%s\n\n5\n' "$1" >keys.txt
  measure env ZOVAVERE_HOST=stream /usr/bin/time -v "$program"
}
tr_run() {  # $1 $2: the sets, $3 input, $4 output
  : >keys.txt
  fresh="$4"
  measure /usr/bin/time -v sh -c "tr '$1' '$2' <'$3' >'$4'"
}

size_mib=$(( $(stat -c %s big.txt) / 1048576 ))
echo "v1.0 code of a ${size_mib} MiB text file, best of $runs runs"

program_code big.txt; code_seconds="$best"; code_peak="$peak"
tr_run "$plain" "$coded" big.txt tr.cod; tr_code_seconds="$best"
cmp big.cod tr.cod
mv big.cod back.cod
program_decode back.cod; decode_seconds="$best"; decode_peak="$peak"
tr_run "$coded" "$plain" back.cod tr.txt; tr_decode_seconds="$best"
cmp back.txt big.txt
cmp tr.txt big.txt

program_code small.txt; small_code_seconds="$best"; small_code_peak="$peak"
mv small.cod smallback.cod
program_decode smallback.cod; small_decode_seconds="$best"; small_decode_peak="$peak"
cmp smallback.txt small.txt

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-8s %10s %10s %8s %16s %16s\n' direction program tr ratio "peak 256 MiB" "peak 1 MiB"
printf '%-8s %9ss %9ss %8s %13s KiB %13s KiB\n' code "$code_seconds" "$tr_code_seconds" \
  "$(ratio "$code_seconds" "$tr_code_seconds")" "$code_peak" "$small_code_peak"
printf '%-8s %9ss %9ss %8s %13s KiB %13s KiB\n' decode "$decode_seconds" "$tr_decode_seconds" \
  "$(ratio "$decode_seconds" "$tr_decode_seconds")" "$decode_peak" "$small_decode_peak"
echo "(1 MiB runs: code ${small_code_seconds}s, decode ${small_decode_seconds}s)"
