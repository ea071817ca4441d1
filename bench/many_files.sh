#!/usr/bin/env bash
# Many files in one call: v1.1 code of 10,000 files of about 1 KiB each by one batch call,
# against `gzip -k -1` of the same files in one call, alternately five times; medians, the ratio,
# the time a file, and the system calls a file of one more run of each (with strace, when it is
# there).
# Run by hand (builds build-bench/ in Release unless a program is given):
#   bench/many_files.sh [FILES [PROGRAM [WORK-DIRECTORY]]]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
files=${1:-10000}
bench_arguments 0 0 "${2:-}" "${3:-}"
: >"$work/keys"

# Whole CR LF lines, at most 1 KiB a file.
make_text text.txt $((files * 1100)) 50
split -C 1024 -a 6 -d --additional-suffix=.txt text.txt f
rm text.txt
mapfile -t inputs < <(ls f*.txt | head -n "$files")
rm -f $(ls f*.txt | tail -n +"$((files + 1))")
bytes=$(cat "${inputs[@]}" | wc -c)

program_times=() gzip_times=()
for ((round = 0; round < rounds; round++)); do
  rm -f f*.c11
  timed seconds memory "$bench_program" code "${inputs[@]}"
  program_times+=("$seconds")
  rm -f f*.gz
  timed seconds memory gzip -k -1 "${inputs[@]}"
  gzip_times+=("$seconds")
done
program_median=$(median "${program_times[@]}")
gzip_median=$(median "${gzip_times[@]}")
per_file_us() { awk -v s="$1" -v n="$files" 'BEGIN { printf "%.1f", s * 1e6 / n }'; }

echo "$files files, $bytes bytes in all, one call each, medians of $rounds alternated runs"
printf '%-22s %9.3f s %8s us/file\n' "zovavere-coder code" "$program_median" "$(per_file_us "$program_median")"
printf '%-22s %9.3f s %8s us/file\n' "gzip -k -1" "$gzip_median" "$(per_file_us "$gzip_median")"
echo "ratio: $(ratio "$program_median" "$gzip_median") x gzip"

if command -v strace >/dev/null; then
  # system_calls COMMAND...: the system calls of one run, a file, with the three most frequent.
  system_calls() {
    strace -f -c -o "$work/calls" "$@" >/dev/null 2>&1 </dev/null || true
    awk -v n="$files" '$1 ~ /^[0-9.]+$/ && NF >= 5 { calls[$NF] = $4 }
      END {
        printf "%.1f a file;", calls["total"] / n
        for (shown = 0; shown < 4; ++shown) {
          top = ""
          for (c in calls) if (c != "total" && (top == "" || calls[c] + 0 > calls[top] + 0)) top = c
          if (top == "") break
          printf " %s %.1f", top, calls[top] / n
          delete calls[top]
        }
        printf "\n"
      }' "$work/calls"
  }
  rm -f f*.c11
  echo "system calls, zovavere-coder: $(system_calls "$bench_program" code "${inputs[@]}")"
  rm -f f*.gz
  echo "system calls, gzip -k -1:     $(system_calls gzip -k -1 "${inputs[@]}")"
fi
