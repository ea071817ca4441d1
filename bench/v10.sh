#!/usr/bin/env bash
# v1.0 code and decode of a generated text file through the stream host and through the batch
# command, against tr making the same byte mapping of the same file: each and tr alternately
# five times, medians, ratios, the time a line and the peak memory; the outputs (the batch's,
# the last written) are checked against tr's.
# Run by hand (builds build-bench/ in Release unless a program is given):
#   bench/v10.sh [SIZE [LENGTH [PROGRAM [WORK-DIRECTORY]]]]
# SIZE: bytes, or with K, M or G (default 256M); LENGTH: mean characters a line (default 50).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bench_arguments "$@"

# The byte mapping of the v1.0 offset (128) on what ordinary text holds: every code below 128
# but CR and LF goes up by 128, the line ends stay.
plain='\000-\011\013\014\016-\177'
coded='\200-\211\213\214\216-\377'

make_text text.txt "$size" "$length"
lines=$(wc -l <text.txt)
echo "v1.0 code of $(stat -c %s text.txt) bytes in $lines lines (mean length $length), medians of $rounds"
report_header tr

compare text.cod $'3\ntext.txt\n\n5\n' "code --v1.0 text.txt" "tr '$plain' '$coded' <text.txt >tr.cod"
report_hosts CodeV10 "$lines"
cmp text.cod tr.cod
rm -f tr.cod
mv text.cod copy.cod
compare copy.txt $'4\ncopy.cod\n\n5\n' "decode copy.cod" "tr '$coded' '$plain' <copy.cod >tr.txt"
report_hosts DecodeV10 "$lines"
cmp copy.txt text.txt
cmp tr.txt text.txt
