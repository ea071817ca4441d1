#!/usr/bin/env bash
# The recovery against tr on the same file: decode --recover of a .cod and of a .c11 (ordinary
# text with tabs, some coded to line ends and end marks) and inspect of the .c11, each run
# alternately with tr mapping every byte of the same file, five times, medians and ratios; the
# peak memory of inspect on a 1 MiB file and on SIZE; and the figures of lines right and of
# offsets found on generated files. Run by hand (builds build-bench/ in Release):
#   bench/recovery.sh [SIZE [PROGRAM [WORK-DIRECTORY]]]   (SIZE default 256M)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
size=$(bytes_of "${1:-256M}")
program=${2:-}
bench_program=$(release_program)
cmake --build "$bench_root/build-bench" --target recovery_figures -j 4 >/dev/null 2>&1 ||
  { cmake -S "$bench_root" -B "$bench_root/build-bench" -DZOVAVERE_BENCHMARKS=ON >/dev/null &&
    cmake --build "$bench_root/build-bench" --target recovery_figures -j 4 >/dev/null; }
figures="$bench_root/build-bench/bench/recovery_figures"
work="$(mktemp -d "${3:-${TMPDIR:-/tmp}}/zovavere-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"
: >"$work/keys"

"$figures" files "$size" "$work"
mkdir small && "$figures" files $((1024 * 1024)) "$work/small"
echo "recovery of $(stat -c %s text.c11) bytes of .c11 and $(stat -c %s text.cod) of .cod, medians of $rounds"
report_header tr

# run_against NAME FRESH ARGUMENTS...: the program with the arguments and tr mapping every byte
# of the same input file (the last argument), alternately.
run_against() {
  local name=$1 fresh=$2 input=${*: -1}
  shift 2
  compare_command "$fresh" "tr '\\000-\\377' '\\200-\\377\\000-\\177' <$input >tr.out" "$bench_program" "$@"
  report "$name" "$(wc -l <"$input")"
}
run_against "cod" text.txt decode --recover text.cod
cmp -s text.txt truth.txt || echo "the .cod's text differs from the truth"
run_against "c11" text.txt decode --recover text.c11
echo "lines of the .c11's text that differ from the truth: $(diff text.txt truth.txt | grep -c '^>' || true)"
run_against "inspect" none inspect text.c11
timed seconds small_peak "$bench_program" inspect small/text.c11
echo "peak memory of inspect: $small_peak KiB on 1 MiB, $program_peak KiB on $(stat -c %s text.c11) bytes"
echo
"$figures" lines
