#!/usr/bin/env bash
# The real executable's command line: the answers and statuses of the options; a batch of
# three files with a missing one in the middle, written as the menu writes them; decoding by
# the name; no display and no standard input touched; SIGTERM in the middle of a file; and the
# progress line, absent without a terminal and drawn, at most ten times a second and cleared,
# in a real terminal (tmux).
set -euo pipefail
program="$(realpath "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux_pane.sh" batch
pid=  # the batch run that a signal stops, killed too if the scenario ends while it runs
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; cleanup' EXIT
cd "$work"
export LC_ALL=C

# --- The options: status, and which stream gets what.
expect() {  # status, "out" or "err" or "both" for the streams that must have text, arguments...
  local want="$1" streams="$2"
  shift 2
  local status=0
  "$program" "$@" >out 2>err </dev/null || status=$?
  [ "$status" -eq "$want" ] || fail "$* gave status $status, expected $want"
  case "$streams" in
    out) [ -s out ] && [ ! -s err ] || fail "$*: expected text on standard output only" ;;
    err) [ ! -s out ] && [ "$(wc -l <err)" -eq 2 ] || fail "$*: expected two lines on standard error only" ;;
  esac
}
expect 0 out --help
expect 0 out -h
expect 0 out --version
expect 2 err --bogus
expect 2 err --host
expect 2 err --host=tv
expect 2 err code
expect 2 err frob
[ "$("$program" --version | head -n 1)" = "zovavere-coder 1.1b" ] || fail "--version does not name the program"
[ "$(tail -n 1 err)" = "Try 'zovavere-coder --help' for more information." ] || fail "no hint after a wrong command line"
echo "options: statuses and streams as expected"

# --- Three files with the middle one missing: two outputs, one error line, status 53. v1.0
# code draws nothing from the generator, so its files must equal the menu's byte for byte.
mkdir menu batch
for dir in menu batch; do
  printf 'First file\r\n\tindented ~\r\n' >"$dir/a.txt"
  printf 'Third file\r\nno line end' >"$dir/c.txt"
done
(cd menu && printf '3\na.txt\n\n3\nc.txt\n\n5\n' | ZOVAVERE_HOST=stream "$program" >/dev/null)
status=0
(cd batch && DISPLAY=:99 ZOVAVERE_HOST=window "$program" code --v1.0 a.txt missing.txt c.txt \
  >../out 2>../err <&-) || status=$?
[ "$status" -eq 53 ] || fail "the batch with a missing file gave status $status, expected 53"
[ "$(cat out)" = $'a.cod\nc.cod' ] || fail "standard output was: $(cat out)"
[ "$(cat err)" = "zovavere-coder: missing.txt: File not found (error 53): No such file or directory" ] ||
  fail "standard error was: $(cat err)"
cmp menu/a.cod batch/a.cod || fail "a.cod differs from the menu's"
cmp menu/c.cod batch/c.cod || fail "c.cod differs from the menu's"
[ ! -e batch/missing.cod ] || fail "an output was made for the missing file"
echo "a missing file in the middle: status 53, the other two as the menu writes them"

# --- Decoding by the name, both codes, after v1.1 coding by the batch.
cd batch
cp a.txt a.original
cp c.txt c.original
"$program" code a.txt >/dev/null
mv c.cod c2.cod
rm a.txt c.txt
status=0
"$program" decode a.c11 a.original c2.cod >out 2>err || status=$?
[ "$status" -eq 1 ] || fail "decoding with a refused name gave status $status, expected 1"
[ "$(cat out)" = $'a.txt\nc2.txt' ] || fail "decode wrote: $(cat out)"
grep -q '^zovavere-coder: a.original: ' err && [ "$(wc -l <err)" -eq 1 ] || fail "decode reported: $(cat err)"
cmp a.txt a.original || fail "a.c11 did not decode to the original"
printf '\r\n' >>c.original  # the coder read the last line without its end
cmp c2.txt c.original || fail "c2.cod did not decode to the original"
cd ..
echo "decode by name: .c11 by v1.1, .cod by v1.0, anything else refused"

# --- SIGTERM in the middle of a file that never ends: the files closed, no output, status 143.
ln -s /dev/zero endless.txt  # the reader drops zeros: a line that never ends
printf 'x\r\n' >a.txt
"$program" code --v1.0 endless.txt a.txt >out 2>err &
pid=$!
sleep 0.5
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 143 ] || fail "SIGTERM during a batch gave status $status, expected 143"
[ ! -s out ] && [ ! -s err ] || fail "SIGTERM during a batch printed: $(cat out err)"
[ ! -e a.cod ] || fail "the file after the signal was processed"
[ ! -e endless.cod ] || fail "the output cut by the signal was left"
[ -z "$(ls -A | grep '^\.')" ] || fail "a temporary file was left: $(ls -A)"
echo "SIGTERM in the middle of a file: status 143, no output, nothing after it"

# --- The progress line. A file of many short lines, doubled until coding it takes two
# seconds here; without a terminal not one byte of the line may reach standard error.
python3 -c "import sys; sys.stdout.buffer.write(b'a\r\n' * 4000000)" >lines.txt
for _ in $(seq 7); do
  rm -f lines.c11
  start=$(date +%s%N)
  "$program" code lines.txt >out 2>err
  took=$((($(date +%s%N) - start) / 1000000))
  [ ! -s err ] || fail "without a terminal standard error got $(wc -c <err) bytes"
  [ "$took" -ge 2000 ] && break
  cat lines.txt lines.txt >twice.txt
  mv twice.txt lines.txt
done
[ "$took" -ge 1000 ] || fail "could not make a file that takes a second ($took ms)"
echo "no terminal: no progress line during $took ms"

rm -f lines.c11
cat >run.sh <<EOF
cd "$work"
while [ ! -e go ]; do sleep 0.05; done
start=\$(date +%s%N)
"$program" code lines.txt
status=\$?
echo "EXIT=\$status MS=\$(((\$(date +%s%N) - start) / 1000000))"
sleep 600
EOF
tmux_ new-session -d -x 100 -y 30 -s test "bash $work/run.sh"
tmux_ pipe-pane -t test -o "cat >>$work/pane.raw"
screen() { tmux_ capture-pane -p -t test; }
touch go
wait_for "EXIT="
screen="$(screen)"
grep -q "^EXIT=0 " <<<"$screen" || fail "the run in tmux did not end well: $screen"
took=$(sed -n 's/^EXIT=0 MS=\([0-9]*\).*/\1/p' <<<"$screen")
grep -qx "lines.c11" <<<"$screen" || fail "no output name on the terminal: $screen"
! grep -q "%" <<<"$screen" || fail "the progress line was not cleared: $screen"

# What the program wrote, in pieces at each carriage return.
tr '\r' '\n' <pane.raw >pieces.txt
draws=$(grep -cE '^lines\.txt \[#* *\] +[0-9]+%  [0-9.]+ [kMG]?B/s *$' pieces.txt || true)
[ "$draws" -ge 1 ] || fail "no progress line in $took ms: $(head -c 400 pane.raw | od -c | head)"
[ "$draws" -le $((took / 100 + 2)) ] || fail "$draws progress lines in $took ms: more than ten a second"
# The last piece before the name is blanks: the line was cleared before the name was written.
last_before_name=$(grep -B1 -x "lines.c11" pieces.txt | head -n 1)
[ -z "$(tr -d ' ' <<<"$last_before_name")" ] || fail "the progress line was not cleared before the name"
echo "terminal: $draws progress lines in $took ms, cleared at the end"
