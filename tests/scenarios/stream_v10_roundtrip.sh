#!/usr/bin/env bash
# A multi-line text file coded to v1.0 code and decoded again by the real executable on the
# stream host: the .cod file is the byte mapping, and the decoded lines follow the original.
set -euo pipefail
program="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C

{
  printf 'The first line of a short text.\r\n'
  printf '\r\n'
  printf 'Tabs\tand  spaces, punctuation: !"#$%%&()*+,-./:;<=>?@[\\]^_`{|}~\r\n'
  printf 'Control codes \001\002\033 and DEL \177 code too.\r\n'
  head -c 5000 /dev/zero | tr '\0' 'w'
  printf '\r\nthe last line\r\n'
} >file.txt
cp file.txt original.txt

printf '3\nfile.txt\n\n4\nfile.cod\n\n5\n' | ZOVAVERE_HOST=stream "$program" >transcript.txt

# Every code below 128 other than CR and LF goes up by 128; the line ends stay.
tr '\000-\011\013\014\016-\177' '\200-\211\213\214\216-\377' <original.txt >expected.cod
cmp file.cod expected.cod
cat original.txt original.txt >expected.txt
cmp file.txt expected.txt
grep -q '^Your coded file is called: file.cod$' transcript.txt
grep -q '^Your decoded file is called: file.txt$' transcript.txt
echo "round trip of $(wc -c <original.txt) bytes: ok"
