#!/usr/bin/env bash
# Start-up: `--version` and a batch code of an empty file against /bin/true and against tr on an
# empty file, the four alternately 300 times, each run's wall-clock time taken around it here;
# medians, ratios, and the peak memory of one run of each.
# Run by hand (builds build-bench/ in Release unless a program is given):
#   bench/startup.sh [RUNS [PROGRAM [WORK-DIRECTORY]]]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
runs=${1:-300}
bench_arguments 0 0 "${2:-}" "${3:-}"
: >empty.txt
: >"$work/keys"

# one_run SECONDS-VAR COMMAND...: the wall-clock seconds of one run, output to /dev/null.
one_run() {
  local -n run_seconds=$1
  shift
  local start=$EPOCHREALTIME
  "$@" </dev/null >/dev/null
  local end=$EPOCHREALTIME
  run_seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
}

version_times=() batch_times=() true_times=() tr_times=()
for ((run = 0; run < runs; run++)); do
  one_run seconds "$bench_program" --version
  version_times+=("$seconds")
  rm -f empty.c11
  one_run seconds "$bench_program" code empty.txt
  batch_times+=("$seconds")
  one_run seconds /bin/true
  true_times+=("$seconds")
  one_run seconds tr a b <empty.txt
  tr_times+=("$seconds")
done
true_median=$(median "${true_times[@]}")
tr_median=$(median "${tr_times[@]}")

# The peak memory of one run of a command.
peak_of() {
  timed seconds memory "$@"
  echo "$memory"
}

echo "start-up, medians of $runs alternated runs"
printf '%-28s %10s %12s %10s %12s\n' run median "/ true" "/ tr" "peak memory"
line() {
  local name=$1 median=$2
  shift 2
  printf '%-28s %7.3f ms %10s x %8s x %8s KiB\n' "$name" "$(echo "$median * 1000" | bc -l)" "$(ratio "$median" "$true_median")" \
    "$(ratio "$median" "$tr_median")" "$(peak_of "$@")"
}
line "zovavere-coder --version" "$(median "${version_times[@]}")" "$bench_program" --version
rm -f empty.c11
line "zovavere-coder code (empty)" "$(median "${batch_times[@]}")" "$bench_program" code empty.txt
line "/bin/true" "$true_median" /bin/true
line "tr (empty input)" "$tr_median" sh -c 'exec tr a b <empty.txt'
