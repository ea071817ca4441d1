#!/usr/bin/env bash
# Host failures under the real program, injected with strace: an I/O error or a full disk on a
# write of the output, an I/O error on a read of the input, too many open files at an opening,
# and interrupted reads, writes and openings, which are retried. Each failure ends with its
# error number, the output at the end of a whole line (a whole pair for v1.1) and the input
# untouched. Then signals while a read or a write waits: on a named pipe as the input or the
# output, and on a transcript reader that does not read; each ends within a second with
# status 143, its files closed. And a line that no difference can code, at the second whose
# clock makes the coder draw a difference that would put a carriage return into it.
set -euo pipefail
program="$1"
for tool in strace faketime; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/test installs it)"; exit 1; }
done
source "$(dirname "${BASH_SOURCE[0]}")/lib/work_directory.sh"
export ZOVAVERE_HOST=stream
# libfaketime comes before the sanitizer's runtime in the list of libraries.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
# The leak check of the sanitizer build cannot run under ptrace.
traced=(env "ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0" strace -f -qq)

awk 'BEGIN { for (i = 1; i <= 20000; ++i) printf "line %d of the text\r\n", i }' >big.txt
awk 'BEGIN { for (i = 1; i <= 400; ++i) { printf "line %d", i; for (j = 0; j < 50; ++j) printf " of text"; printf "\r\n" } }' >wide.txt
cp big.txt big.orig
cp wide.txt wide.orig
code_v10=$'3\nbig.txt\n\n5\n'
code_v11=$'1\nwide.txt\n\n5\n'

# The program's run with the keys; its exit status in `status`.
run() {  # KEYS [STRACE OPTIONS...]
  local keys=$1
  shift
  status=0
  if [ $# -eq 0 ]; then
    printf '%s' "$keys" | "$program" >out 2>err || status=$?
  else
    printf '%s' "$keys" | "${traced[@]}" -o /dev/null "$@" "$program" >out 2>err || status=$?
  fi
}

fresh() { rm -f big.cod wide.c11 copy.c11 copy.txt; }

# The number, among the program's calls of SYSCALL, of the N-th whose traced line holds TEXT:
# from a run under strace without faults, whose paths -y shows.
ordinal() {  # SYSCALL TEXT N KEYS
  fresh
  printf '%s' "$4" | "${traced[@]}" -y -e trace="$1" -o trace.log "$program" >/dev/null 2>&1 || true
  fresh
  awk -v call="$1(" -v text="$2" -v n="$3" '
    index($2, call) == 1 { ++count; if (index($0, text) && ++seen == n) { print count; exit } }' trace.log
}

# The v1.0 output holds whole lines only: a start of the output a run without faults gives,
# ending in a line end.
expect_whole_lines() {  # WHAT
  [ -s big.cod ] || fail "$1: nothing of the output reached the file"
  local size
  size=$(stat -c %s big.cod)
  cmp -s -n "$size" big.cod reference.cod || fail "$1: the output is not what a run without faults begins with"
  [ "$(tail -c 2 big.cod | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "$1: the output ends inside a line"
  [ "$size" -lt "$(stat -c %s reference.cod)" ] || fail "$1: the output is whole, the fault did not stop it"
}

# The .c11 output holds whole pairs only: decoded, it gives back the first lines of the input.
expect_whole_pairs() {  # WHAT NAME (the input NAME.txt, its output NAME.c11)
  local lines
  lines=$(tr -cd '\n' <"$2.c11" | wc -c)
  [ $((lines % 2)) -eq 1 ] || fail "$1: $lines lines in the .c11 file, not an extension line and whole pairs"
  [ "$(tail -c 2 "$2.c11" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "$1: the .c11 file ends inside a line"
  cp "$2.c11" copy.c11
  run $'2\ncopy.c11\n\n5\n'
  [ "$status" -eq 0 ] || fail "$1: decoding what was written ended with status $status"
  cmp -s copy.txt <(head -n $(((lines - 1) / 2)) "$2.txt") || fail "$1: the decoded pairs are not the input's first lines"
}

expect_input_untouched() {  # WHAT
  cmp -s big.txt big.orig && cmp -s wide.txt wide.orig || fail "$1: the input was changed"
}

expect_status() {  # WHAT STATUS
  [ "$status" -eq "$2" ] || fail "$1: exit status $status, expected $2"
}

run "$code_v10"
expect_status "a run without faults" 0
cp big.cod reference.cod
fresh

# An I/O error on the second write of the output, a full disk on the third.
for fault in EIO:2:57 ENOSPC:3:61; do
  IFS=: read -r error nth number <<<"$fault"
  call=$(ordinal write "big.cod>" "$nth" "$code_v10")
  run "$code_v10" -e inject=write:error="$error":when="$call"
  expect_status "$error on write $nth of the output" "$number"
  expect_whole_lines "$error on write $nth of the output"
  expect_input_untouched "$error on write $nth of the output"
  fresh
done

# A full disk in the middle of v1.1 coding: whole pairs.
call=$(ordinal write "wide.c11>" 3 "$code_v11")
run "$code_v11" -e inject=write:error=ENOSPC:when="$call"
expect_status "ENOSPC on write 3 of the .c11 file" 61
expect_whole_pairs "ENOSPC on write 3 of the .c11 file" wide
expect_input_untouched "ENOSPC on write 3 of the .c11 file"
fresh

# An I/O error on the third read of the input.
call=$(ordinal read "big.txt>" 3 "$code_v10")
run "$code_v10" -e inject=read:error=EIO:when="$call"
expect_status "EIO on read 3 of the input" 57
expect_whole_lines "EIO on read 3 of the input"
expect_input_untouched "EIO on read 3 of the input"
fresh

# Too many open files at the opening of the output: error 67, and no output made.
call=$(ordinal openat '"big.cod"' 1 "$code_v10")
run "$code_v10" -e inject=openat:error=EMFILE:when="$call"
expect_status "EMFILE at the opening of the output" 67
[ ! -e big.cod ] || fail "EMFILE at the opening of the output: an output was made"
expect_input_untouched "EMFILE at the opening of the output"
fresh

# Interrupted openings of both files, and every other read and write from the first of the
# input on (keys and transcript included): retried, the output as without faults.
input_open=$(ordinal openat '"big.txt"' 1 "$code_v10")
output_open=$(ordinal openat '"big.cod"' 1 "$code_v10")
first_read=$(ordinal read "big.txt>" 1 "$code_v10")
first_write=$(ordinal write "big.cod>" 1 "$code_v10")
run "$code_v10" -e inject=openat:error=EINTR:when="$input_open" \
  -e inject=read:error=EINTR:when="$first_read"+2 -e inject=write:error=EINTR:when="$first_write"+2
expect_status "EINTR on reads, writes and the input's opening" 0
cmp -s big.cod reference.cod || fail "EINTR on reads, writes and the input's opening: the output differs"
expect_input_untouched "EINTR on reads, writes and the input's opening"
fresh
run "$code_v10" -e inject=openat:error=EINTR:when="$output_open"
expect_status "EINTR at the output's opening" 0
cmp -s big.cod reference.cod || fail "EINTR at the output's opening: the output differs"
fresh
echo "injected faults: their error numbers, whole lines and pairs, the input untouched; EINTR retried"

# A named pipe as the output without a reader is refused at the opening.
mkfifo pipe.cod
cp big.txt pipe.txt
run $'3\npipe.txt\n'
expect_status "a named pipe with no reader as the output" 68
grep -qF "Device unavailable" out || fail "a named pipe with no reader as the output: no report"

# SIGTERM to a program whose read or write waits on a pipe. The program runs under strace,
# which records its closings and its exit; the signal goes to the program itself, once it
# waits in the pipe.
signal_while_waiting() {  # WHAT KEYS OUTPUT FILE...(the files it must have closed)
  local what=$1 keys=$2 output=$3
  shift 3
  printf '%s' "$keys" >keys.txt
  "${traced[@]}" -y -e trace=close,exit_group -e signal=none -o closes.log "$program" <keys.txt >"$output" 7<&- &
  local tracer=$! pid=
  for _ in $(seq 200); do
    pid=$(cat "/proc/$tracer/task/$tracer/children" 2>/dev/null | awk '{ print $1 }')
    [ -n "$pid" ] && grep -q pipe "/proc/$pid/wchan" 2>/dev/null && break
    sleep 0.05
  done
  grep -q pipe "/proc/$pid/wchan" 2>/dev/null || { kill -KILL "$tracer" 2>/dev/null; fail "$what: the program never waited on the pipe"; }
  local start
  start=$(date +%s%N)
  kill -TERM "$pid"
  while kill -0 "$tracer" 2>/dev/null && [ $(($(date +%s%N) - start)) -lt 1000000000 ]; do sleep 0.02; done
  if kill -0 "$tracer" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    fail "$what: still running a second after SIGTERM"
  fi
  wait "$tracer" || true
  grep -q "exit_group(143)" closes.log || fail "$what: no exit with status 143: $(tail -n 2 closes.log)"
  for file in "$@"; do
    grep -q "close([0-9]*<$work/$file>) = 0" closes.log || fail "$what: $file was not closed"
  done
}

# The output a named pipe whose reader does not read.
cp big.txt slow.txt
mkfifo slow.cod
sleep 60 <slow.cod &
helpers+=($!)
signal_while_waiting "a write waiting on a named pipe as the output" $'3\nslow.txt\n' /dev/null slow.txt slow.cod

# The input a named pipe whose writer writes nothing (held open by this script).
mkfifo idle.txt
exec 7<>idle.txt
signal_while_waiting "a read waiting on a named pipe as the input" $'3\nidle.txt\n' /dev/null idle.txt idle.cod
exec 7<&-

# The transcript going to a reader that does not read, while v1.1 codes a long file: the .c11
# file then holds whole pairs.
cp big.txt many.txt
mkfifo transcript
sleep 60 <transcript &
helpers+=($!)
signal_while_waiting "a transcript write waiting on its reader" $'1\nmany.txt\n' transcript many.txt many.c11
expect_whole_pairs "a signal while the transcript waits" many
echo "SIGTERM while a read or write waits: status 143 within a second, the files closed"

# At 10:00:09 the coder draws a difference of 12 or less for the second line, which no
# difference can code: 1 to 12 make a carriage return of one of its codes, 13 and more lift 243
# beyond 255. Error 5, and the .c11 file keeps only the first pair.
printf 'first\r\n\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\xf3\r\nlast\r\n' >uncodable.txt
status=0
printf '1\nuncodable.txt\n\n5\n' | faketime -f '2026-12-23 10:00:09' "$program" >out 2>err || status=$?
expect_status "a line no difference can code" 5
grep -qF "File coded" out && fail "a line no difference can code: \"File coded\""
grep -qF "Illegal function call" out || fail "a line no difference can code: no report"
[ "$(tr -cd '\n' <uncodable.c11 | wc -c)" -eq 3 ] || fail "a line no difference can code: not the first pair alone"
echo "a line no difference can code: error 5, nothing of it written"
