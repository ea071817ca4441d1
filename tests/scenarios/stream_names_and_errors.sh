#!/usr/bin/env bash
# Keys piped into the real executable: file names typed in UTF-8 or as single bytes of code
# page 437 reach the file system in UTF-8, and an end by an error or a break leaves one line
# on standard error (the transcript on standard output keeps its report line).
set -uo pipefail
program="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'Gruesse\r\n' >"Grüße.txt"

fail() {
  echo "FAILED: $*"
  echo "--- standard error:"
  cat "$work/err"
  exit 1
}

# file_size FILE: its size in bytes, -1 when there is no such file.
file_size() { stat -c %s -- "$1" 2>/dev/null || echo -1; }

# name | keys (printf format) | exit status | what standard error holds after "zovavere-coder: "
# ("report": the transcript's report line) | the file the keys write (made or grown; when the
# program ends by an error, the file the transcript names)
cases=(
  'UTF-8 name|3\nGr\xc3\xbc\xc3\x9fe.txt\n 5\n|0||Grüße.cod'
  'single bytes of code page 437|4\nGr\x81\xe1e.cod\n 5\n|0||Grüße.txt'
  'a character code page 437 lacks, byte by byte|3\n\xe2\x82\xac.txt\n|53|report|Γé¼.txt'
  'the end of the keys at the menu|7\n |0|*Break*|'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name keys expected_status expected_error expected_file <<<"$entry"
  size_before=$(file_size "$expected_file")
  status=0
  # shellcheck disable=SC2059
  printf "$keys" | ZOVAVERE_HOST=stream "$program" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = "$expected_status" ] || fail "$name: exit status $status, expected $expected_status"
  if [ "$expected_error" = report ]; then
    expected_error=$(grep -m1 ' in module DIDEZ2   at address ' "$work/out")
    [ -n "$expected_error" ] || fail "$name: no report line in the transcript"
  fi
  if [ -z "$expected_error" ]; then
    [ ! -s "$work/err" ] || fail "$name: standard error is not empty"
  else
    [ "$(cat "$work/err")" = "zovavere-coder: $expected_error" ] ||
      fail "$name: standard error is not \"zovavere-coder: $expected_error\""
  fi
  grep -q "zovavere-coder:" "$work/out" && fail "$name: the line for standard error is in the transcript"
  if [ -n "$expected_file" ]; then
    [ "$expected_status" = 0 ] && (($(file_size "$expected_file") <= size_before)) && fail "$name: $expected_file was not written"
    [ "$expected_status" != 0 ] && ! grep -qF "$expected_file" "$work/out" && fail "$name: the transcript does not show $expected_file"
  fi
  echo "$name: as expected"
done
cmp -s "Grüße.txt" <(printf 'Gruesse\r\nGruesse\r\n') || fail "Grüße.txt did not get its decoded line appended"
echo "stream names and errors scenario passed"
