#!/usr/bin/env bash
# The real executable against other writers and hard limits: a lock that another program
# holds on an output or an input (flock, a classic fcntl lock) refuses the opening with error
# 70 and nothing written, and a host without locks goes on without them; two batch runs racing
# to append to one output (one is refused, the output decodes whole); a file size limit
# (ulimit -f) ends the menu's run with error 61 and whole pairs, and a batch's with the
# end-mark padding it wrote over put back; SIGKILL at random moments leaves whole units that
# later codings append to cleanly; and appending over end marks keeps any text after them.
# (The batch runs append with --append, as the menu does.)
set -euo pipefail
program="$(realpath "$1")"
for tool in flock strace; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/test installs it)"; exit 1; }
done
source "$(dirname "${BASH_SOURCE[0]}")/lib/work_directory.sh"
export LC_ALL=C

# The program's run; its exit status in `status`, its streams in out and err.
run() {
  status=0
  "$program" "$@" >out 2>err </dev/null || status=$?
}

# Lines of text: COUNT of them, each saying its number and WORD.
lines() {  # COUNT WORD
  awk -v n="$1" -v w="$2" 'BEGIN { for (i = 1; i <= n; ++i) printf "line %d of %s, with some words\r\n", i, w }'
}

# Decodes a .c11 file in a directory of its own; the decoded text in decoded/NAME.
decode_apart() {  # C11 NAME
  rm -rf decoded && mkdir decoded
  cp "$1" "decoded/$2.c11"
  local decode_status=0
  (cd decoded && "$program" decode "$2.c11" >/dev/null 2>../decode.err) || decode_status=$?
  [ "$decode_status" -eq 0 ] || fail "$1 does not decode: $(cat decode.err)"
}

# The file is a start of the text that ends at a line end (or is empty).
expect_whole_start() {  # WHAT FILE TEXT
  local size
  size=$(stat -c %s "$2")
  cmp -s -n "$size" "$2" "$3" || fail "$1: not a start of $3"
  [ "$size" -eq 0 ] || [ "$(tail -c 2 "$2" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "$1: ends inside a line"
}

# --- Locks that another program holds. flock(1) and a classic fcntl lock (python3), each held
# until its holder (the process that has the lock itself) is killed; the holder says "held"
# once it has the lock.
lines 50 input >in.txt
printf 'kept\r\n' >in.c11
cp in.c11 in.c11.orig
hold() {  # KIND FILE
  case "$1" in
    flock-exclusive) (exec 9<>"$2" && flock -x 9 && echo held && exec sleep 60) >held & ;;
    flock-shared) (exec 9<>"$2" && flock -s 9 && echo held && exec sleep 60) >held & ;;
    fcntl-write)
      python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "r+"); fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB); print("held", flush=True); time.sleep(60)' "$2" >held &
      ;;
  esac
  holder=$!
  helpers+=("$holder")
  for _ in $(seq 100); do
    grep -q held held 2>/dev/null && return 0
    sleep 0.05
  done
  fail "the $1 lock on $2 was not taken"
}
release() {
  kill "$holder" 2>/dev/null || true
  wait "$holder" 2>/dev/null || true
  rm -f held
}
for case in flock-exclusive:in.c11:70 fcntl-write:in.c11:70 flock-shared:in.c11:70 \
  flock-exclusive:in.txt:70 fcntl-write:in.txt:70 flock-shared:in.txt:0; do
  IFS=: read -r kind file want <<<"$case"
  hold "$kind" "$file"
  run code --append in.txt
  release
  [ "$status" -eq "$want" ] || fail "a $kind lock on $file: status $status, expected $want"
  if [ "$want" -eq 70 ]; then
    [ "$(cat err)" = "zovavere-coder: in.txt: Permission denied (error 70)" ] || fail "a $kind lock: $(cat err)"
    cmp -s in.c11 in.c11.orig || fail "a $kind lock on $file: the output was written"
  else
    cp in.c11.orig in.c11
  fi
done
echo "locks held by other programs: error 70, nothing written; a shared lock on the input is no obstacle"

# --- A host or a file system without such locks, its answers injected with strace: the run goes
# on without them. EAGAIN, the answer for a lock held elsewhere, is error 70.
# The leak check of the sanitizer build cannot run under ptrace.
traced=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq)
rm -f in.c11
"${traced[@]}" -e trace=fcntl -o trace.log "$program" code in.txt >/dev/null
# The program's calls of fcntl that take the two locks (the input's, the output's), by number.
read -r first second < <(awk '/fcntl\(/ { ++n } /F_OFD_SETLK/ { printf "%d ", n } END { print "" }' trace.log)
[ -n "$second" ] || fail "no two description locks among the program's calls: $(cat trace.log)"
for case in flock:ENOLCK:0 flock:ENOSYS:0 flock:EINVAL:0 flock:EOPNOTSUPP:0 flock:EAGAIN:70 \
  fcntl:ENOLCK:0 fcntl:ENOSYS:0 fcntl:EINVAL:0 fcntl:EOPNOTSUPP:0 fcntl:EAGAIN:70; do
  IFS=: read -r call error want <<<"$case"
  when=""
  [ "$call" = fcntl ] && when=":when=$first..$second+$((second - first))"
  rm -f in.c11
  status=0
  "${traced[@]}" -o /dev/null -e inject="$call:error=$error$when" "$program" code in.txt >out 2>err </dev/null || status=$?
  [ "$status" -eq "$want" ] || fail "$call answering $error: status $status, expected $want ($(cat err))"
  if [ "$want" -eq 0 ]; then
    decode_apart in.c11 in
    cmp -s decoded/in.txt in.txt || fail "$call answering $error: in.c11 does not decode to in.txt"
  fi
done
cp in.c11.orig in.c11
echo "no locks on this host or file system: the run goes on; a lock held elsewhere: error 70"

# --- Two batch runs racing to append to one output, each with an input of its own (a.txt and
# a.xyz both code to a.c11): one is refused at the opening, and a.c11 is one whole coding.
lines 3000000 a >a.txt
lines 3000000 b >a.xyz
: >a.c11
"$program" code --append a.txt >out.a 2>err.a </dev/null &
first=$!
"$program" code --append a.xyz >out.b 2>err.b </dev/null &
second=$!
status_a=0 status_b=0
wait "$first" || status_a=$?
wait "$second" || status_b=$?
case "$status_a:$status_b" in
  0:70) winner=a.txt loser=err.b ;;
  70:0) winner=a.xyz loser=err.a ;;
  *) fail "the racing runs gave statuses $status_a and $status_b: one 70 expected" ;;
esac
grep -q "Permission denied (error 70)" "$loser" || fail "the refused run said: $(cat "$loser")"
decode_apart a.c11 a
[ "$(ls decoded | tr '\n' ' ')" = "a.c11 $winner " ] || fail "a.c11 decodes to more than one file: $(ls decoded)"
cmp -s "decoded/$winner" "$winner" || fail "a.c11 does not decode to $winner"
echo "two racing runs: one refused with error 70, the output one whole coding of $winner"
rm -f a.c11 a.txt a.xyz

# --- A file size limit of 1000 KiB: error 61, the menu's .c11 file whole pairs; the limit's
# signal does not end the program. (A batch would leave no output at all.)
lines 60000 limit >limit.txt
status=0
(ulimit -f 1000 && printf '1\nlimit.txt\n' | ZOVAVERE_HOST=stream exec "$program" --no-opening) >out 2>err || status=$?
[ "$status" -eq 61 ] || fail "ulimit -f 1000: status $status, expected 61 ($(cat err))"
[ "$(stat -c %s limit.c11)" -le 1024000 ] || fail "ulimit -f 1000: the output is past the limit"
decode_apart limit.c11 limit
expect_whole_start "ulimit -f 1000" decoded/limit.txt limit.txt
[ -s decoded/limit.txt ] || fail "ulimit -f 1000: nothing of the coding was kept"
echo "ulimit -f: error 61, the output $(stat -c %s limit.c11) bytes of whole pairs"

# Decoding beside a text that ends in end-mark padding, under a limit of 1 KiB: the padding
# written over is put back, the text is as it was.
mkdir padded && cd padded
lines 200 padding >notes.txt
"$program" code notes.txt >/dev/null
printf 'text\r\n\032\032\032' >notes.txt
cp notes.txt notes.orig
status=0
(ulimit -f 1 && exec "$program" decode --append notes.c11) >out 2>err </dev/null || status=$?
[ "$status" -eq 61 ] || fail "decoding under ulimit -f 1: status $status, expected 61"
cmp -s notes.txt notes.orig || fail "decoding under ulimit -f 1 left: $(od -c notes.txt | head -3)"
cd ..
echo "ulimit -f over end-mark padding: the text as it was, padding and all"

# --- SIGKILL at random moments, each killed coding appended to by the next, then one that runs
# to its end. The program is stopped before the kill, so that the kill falls between two of its
# system calls (a kill that lands inside a write may be cut by the kernel at any page). Each
# coding's part of the output decodes to a start of the input, in whole lines.
lines 1500000 killed >kill.txt
stopped() {  # PID: waits until the process is stopped, or gone
  for _ in $(seq 200); do
    local state
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 0
    case "$state" in T | t | Z | X | "") return 0 ;; esac
    sleep 0.01
  done
  fail "process $1 did not stop"
}
for code in v11 v10; do
  # The longest wait before the kill: about the time the coding takes here.
  if [ "$code" = v11 ]; then output=kill.c11 options=(--append) longest=200; else output=kill.cod options=(--append --v1.0) longest=40; fi
  : >"$output"  # appended to where it is, not written apart and named at the end
  sizes=(0)
  for attempt in $(seq 8); do
    "$program" code "${options[@]}" kill.txt >/dev/null 2>&1 </dev/null &
    pid=$!
    sleep "0.$(printf '%03d' $((RANDOM % longest)))"
    kill -STOP "$pid" 2>/dev/null || true
    stopped "$pid"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    sizes+=("$(stat -c %s "$output" 2>/dev/null || echo 0)")
  done
  "$program" code "${options[@]}" kill.txt >/dev/null
  sizes+=("$(stat -c %s "$output")")
  for i in $(seq 1 $((${#sizes[@]} - 1))); do
    from=${sizes[$((i - 1))]} to=${sizes[$i]}
    [ "$to" -gt "$from" ] || continue
    dd if="$output" of=part bs=1M iflag=skip_bytes,count_bytes skip="$from" count=$((to - from)) status=none
    if [ "$code" = v11 ]; then
      decode_apart part kill
      expect_whole_start "$code coding $i (bytes $from-$to)" decoded/kill.txt kill.txt
    else
      [ "$(tail -c 2 part | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "$code coding $i ends inside a line"
      mkdir -p decoded && cp part decoded/kill.cod && rm -f decoded/kill.txt
      (cd decoded && "$program" decode kill.cod >/dev/null) || fail "$code coding $i does not decode"
      expect_whole_start "$code coding $i (bytes $from-$to)" decoded/kill.txt kill.txt
    fi
  done
  cmp -s decoded/kill.txt kill.txt || fail "$code: the last coding is not whole"
  echo "SIGKILL at random moments, $code: sizes ${sizes[*]}, each part whole"
  rm -f "$output" part
done

# --- Appending over end marks: padding is written over, text after a 26 is kept.
mkdir marks && cd marks
printf 'short\r\n' >notes.txt
"$program" code notes.txt >/dev/null
for case in padding text; do
  if [ "$case" = padding ]; then
    printf 'line one\r\n\032\032\032' >notes.txt
    expected=$'line one\r\nshort\r\n'
  else
    printf 'line one\r\n\032 line two, after the end mark\r\nline three\r\n' >notes.txt
    expected=$'line one\r\n\032 line two, after the end mark\r\nline three\r\nshort\r\n'
  fi
  run decode --append notes.c11
  [ "$status" -eq 0 ] || fail "decoding beside $case: status $status"
  printf '%s' "$expected" >expected
  cmp -s notes.txt expected || fail "decoding beside $case left: $(od -c notes.txt | head -5)"
done
cd ..
echo "end marks: padding written over, text after a 26 kept"
