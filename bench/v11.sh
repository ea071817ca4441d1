#!/usr/bin/env bash
# v1.1 code and decode of a generated text file through the stream host and through the batch
# command, against tr making a full byte map of the same file: each and tr alternately five
# times, medians, ratios, the time a line and the peak memory (beside that of a 1 MiB file, to
# show it stays flat).
# Run by hand (builds build-bench/ in Release unless a program is given):
#   bench/v11.sh [SIZE [LENGTH [PROGRAM [WORK-DIRECTORY [BEFORE]]]]]
# SIZE: bytes, or with K, M or G (default 256M); LENGTH: mean characters a line (default 50);
# BEFORE: another build of the program, whose batch code and decode are timed in the same run
# (the figures before and after a change).
#   bench/v11.sh 1G 50 '' /dev/shm      # 1 GiB, the files in memory
#   bench/v11.sh 200000000 2            # about 50 million lines of 1 to 3 characters
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
before=${5:+$(realpath "$5")}
bench_arguments "$@"

full_map="tr '\\000-\\377' '\\001-\\377\\000'"
make_text text.txt "$size" "$length"
lines=$(wc -l <text.txt)
echo "v1.1 code of $(stat -c %s text.txt) bytes in $lines lines (mean length $length), medians of $rounds"
report_header tr

compare text.c11 $'1\ntext.txt\n\n5\n' "code text.txt" "$full_map <text.txt >tr.out"
report_hosts CodeV11 "$lines"
if [ -n "$before" ]; then
  compare_command text.c11 "$full_map <text.txt >tr.out" "$before" code text.txt
  report_line CodeV11 before "$program_median" "$reference_median" "$program_peak" "$lines"
fi
rm -f tr.out
mv text.c11 copy.c11
compare copy.txt $'2\ncopy.c11\n\n5\n' "decode copy.c11" "$full_map <copy.c11 >tr.out"
report_hosts DecodeV11 "$lines"
cmp text.txt copy.txt || { echo "the decoded text differs from the original" >&2; exit 1; }
if [ -n "$before" ]; then
  compare_command copy.txt "$full_map <copy.c11 >tr.out" "$before" decode copy.c11
  report_line DecodeV11 before "$program_median" "$reference_median" "$program_peak" "$lines"
fi
rm -f text.txt copy.c11 copy.txt tr.out

make_text small.txt 1048576 "$length"
rounds=1
compare small.c11 $'1\nsmall.txt\n\n5\n' "code small.txt" "true"
echo "peak memory on a 1 MiB file: CodeV11 $stream_peak KiB on the stream host, $batch_peak KiB in the batch"
