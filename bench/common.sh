# Sourced by the benchmark scripts: the Release build, the generated text file, a virtual X
# server, and timed runs of the program and of a reference command taken alternately, with their
# medians.
# The file benchmarks take their arguments through bench_arguments; `program` empty means a
# Release build in build-bench/.
set -euo pipefail
export LC_ALL=C
bench_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds=5

for tool in /usr/bin/time bc awk; do
  command -v "$tool" >/dev/null || { echo "needs $tool: apt-get install time bc gawk" >&2; exit 1; }
done

# The program under test: the one given, or a Release build made here.
release_program() {
  if [ -n "${program:-}" ]; then
    realpath "$program"
    return
  fi
  cmake -S "$bench_root" -B "$bench_root/build-bench" -DCMAKE_BUILD_TYPE=Release -DZOVAVERE_TESTS=OFF >/dev/null
  cmake --build "$bench_root/build-bench" --target zovavere-coder -j 4 >/dev/null
  echo "$bench_root/build-bench/zovavere-coder"
}

# The arguments SIZE LENGTH PROGRAM WORK-DIRECTORY of the file benchmarks: sets size, length,
# program and bench_program, and makes a work directory current (removed at the end).
bench_arguments() {
  size=$(bytes_of "${1:-256M}")
  length=${2:-50}
  program=${3:-}
  bench_program=$(release_program)
  work="$(mktemp -d "${4:-${TMPDIR:-/tmp}}/zovavere-bench-XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  cd "$work"
}

# start_virtual_display: an X server on the first free display of its own, DISPLAY exported and
# xvfb_pid set for the caller's cleanup to stop it. Needs $work.
start_virtual_display() {
  local display_fd
  exec {display_fd}>"$work/display"
  Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  exec {display_fd}>&-
  until [ -s "$work/display" ]; do sleep 0.05; done
  export DISPLAY=:$(head -n 1 "$work/display")
}

# A size as bytes: a plain number, or one with K, M or G (powers of 1024).
bytes_of() {
  local size=$1
  case $size in
    *K) echo $((${size%K} * 1024)) ;;
    *M) echo $((${size%M} * 1024 * 1024)) ;;
    *G) echo $((${size%G} * 1024 * 1024 * 1024)) ;;
    *) echo "$size" ;;
  esac
}

# make_text FILE BYTES LENGTH: CR LF lines of printable characters (codes 32-126, so every
# difference and the v1.0 offset fit), 1 to 2 × LENGTH - 1 characters long (LENGTH on
# average), as one block of about 4 MiB repeated up to at least BYTES.
make_text() {
  local file=$1 bytes=$2 length=$3
  awk -v length_mean="$length" 'BEGIN {
    srand(11)
    for (c = 32; c < 127; ++c) alphabet = alphabet sprintf("%c", c)
    pool = alphabet
    while (length(pool) < 4 * length_mean + 200) pool = pool alphabet
    while (total < 4194304) {
      n = int(rand() * (2 * length_mean - 1)) + 1
      line = substr(pool, int(rand() * 95) + 1, n)
      printf "%s\r\n", line
      total += n + 2
    }
  }' >"$file.block"
  local block_size copies
  block_size=$(stat -c %s "$file.block")
  copies=$(((bytes + block_size - 1) / block_size))
  for ((i = 0; i < copies; i++)); do cat "$file.block"; done >"$file"
  rm -f "$file.block"
}

# timed SECONDS-VAR MEMORY-VAR COMMAND...: one run's wall-clock seconds and peak resident KiB,
# with $work/keys on standard input, standard output to /dev/null and standard error (the
# program's summaries) to $work/stderr, shown only when the run fails.
timed() {
  local -n seconds_out=$1 memory_out=$2
  shift 2
  local start=$EPOCHREALTIME
  if ! /usr/bin/time -f '%M' -o "$work/memory" "$@" <"$work/keys" >/dev/null 2>"$work/stderr"; then
    cat "$work/stderr" >&2
    return 1
  fi
  local end=$EPOCHREALTIME
  seconds_out=$(echo "$end - $start" | bc -l)
  memory_out=$(tail -n 1 "$work/memory")
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
per_line_ns() { awk -v s="$1" -v n="$2" 'BEGIN { printf "%.1f", s * 1e9 / n }'; }

# compare_command FRESH REFERENCE COMMAND...: any command of the program ($work/keys on its
# standard input) and the reference command line alternately, $rounds times each; FRESH is
# removed before each program run. Sets program_median, reference_median and program_peak.
compare_command() {
  local fresh=$1 reference=$2 seconds memory
  shift 2
  local program_times=() reference_times=()
  program_peak=0
  for ((round = 0; round < rounds; round++)); do
    rm -f "$fresh"
    timed seconds memory "$@"
    program_times+=("$seconds")
    ((memory > program_peak)) && program_peak=$memory
    timed seconds memory sh -c "$reference"
    reference_times+=("$seconds")
  done
  program_median=$(median "${program_times[@]}")
  reference_median=$(median "${reference_times[@]}")
}

# compare FRESH KEYS BATCH REFERENCE: the program on the stream host (KEYS on standard input,
# the transcript to /dev/null) against the reference command line, then the program's batch
# command BATCH (its arguments, split at blanks) against it, each by compare_command. Sets
# stream_median, stream_peak, stream_reference, and the same for batch.
compare() {
  local -a batch_arguments
  read -r -a batch_arguments <<<"$3"
  printf '%s' "$2" >"$work/keys"
  compare_command "$1" "$4" env ZOVAVERE_HOST=stream "$bench_program"
  stream_median=$program_median stream_peak=$program_peak stream_reference=$reference_median
  compare_command "$1" "$4" "$bench_program" "${batch_arguments[@]}"
  batch_median=$program_median batch_peak=$program_peak batch_reference=$reference_median
}

# report_line NAME HOST MEDIAN REFERENCE PEAK LINES: one line of the table.
report_line() {
  printf '%-10s %-7s %9.3f s %9.3f s %7s x %9s ns/line %9s KiB\n' "$1" "$2" "$3" "$4" "$(ratio "$3" "$4")" \
    "$(per_line_ns "$3" "$6")" "$5"
}
# report NAME LINES: the line of the last compare_command.
report() { report_line "$1" "" "$program_median" "$reference_median" "$program_peak" "$2"; }
# report_hosts NAME LINES: the stream host's line and the batch's, from the last compare.
report_hosts() {
  report_line "$1" stream "$stream_median" "$stream_reference" "$stream_peak" "$2"
  report_line "$1" batch "$batch_median" "$batch_reference" "$batch_peak" "$2"
}
report_header() {
  printf '%-10s %-7s %11s %11s %9s %17s %13s\n' operation host program "$1" ratio "per line" "peak memory"
}
