#!/usr/bin/env bash
# A text file with tabs and high codes coded to v1.1 code and decoded again by the real
# executable on the stream host: one progress line per input line, a .c11 file of 2n + 1 lines
# whose count lines are length × difference, and the decoded text equal to the original.
set -euo pipefail
program="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C

{
  printf 'The first line of a short text.\r\n'
  printf '\r\n'
  printf 'Tabs\tand\ttabs\t\001\002\033 and DEL \177\r\n'
  printf 'High codes \200\201\220\240\300 and \350\r\n'
  printf '\376\r\n'
  head -c 3000 /dev/zero | tr '\0' 'w'
  printf '\r\nthe last line\r\n'
} >file.txt
cp file.txt original.txt
lines=$(grep -c $'\r$' original.txt)

printf '1\nfile.txt\n\n5\n' | ZOVAVERE_HOST=stream "$program" >code.txt
grep -q '^Your coded file is called file.c11$' code.txt
test "$(grep -c '^Line  [0-9]*  difference =  [0-9]* $' code.txt)" -eq "$lines"

# Line 1 is the extension, then pairs: the count line is " " and length × difference.
test "$(grep -c $'\r$' file.c11)" -eq $((2 * lines + 1))
test "$(head -n 1 file.c11)" = $'.txt\r'
sed -n 's/^Line  [0-9]*  difference =  \([0-9]*\) $/\1/p' code.txt >differences.txt
awk 'NR == FNR { d[FNR] = $1; next }
     { sub(/\r$/, "") }
     FNR > 1 && FNR % 2 == 0 { count = $0 }
     FNR > 1 && FNR % 2 == 1 { k = (FNR - 1) / 2; if (count != " " length($0) * d[k]) exit 1 }' \
  differences.txt file.c11
mv file.c11 copy.c11
printf '2\ncopy.c11\n\n5\n' | ZOVAVERE_HOST=stream "$program" >decode.txt
grep -q '^Your coded file is called copy.txt$' decode.txt
cmp copy.txt original.txt
echo "round trip of $lines lines: ok"
