#!/usr/bin/env bash
# A reader of the transcript that goes away early must not end the program before it has
# written its output file whole: v1.1 coding of a long file with the transcript piped into a
# reader that takes only its first bytes.
set -euo pipefail
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

awk 'BEGIN { for (i = 1; i <= 20000; ++i) printf "line %d of the text\r\n", i }' >long.txt
set +o pipefail
printf '1\nlong.txt\n\n' | ZOVAVERE_HOST=stream "$program" | head -c 100 >/dev/null
set -o pipefail

lines=$(tr -cd '\n' <long.c11 | wc -c)
if [ "$lines" -ne 40001 ]; then
  echo "long.c11 holds $lines lines, expected 40001 (the extension line and a pair per line)"
  exit 1
fi
echo "closed reader: the .c11 file is whole"
