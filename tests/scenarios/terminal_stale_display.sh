#!/usr/bin/env bash
# A DISPLAY that names no server (an SSH session's leftover): the program says so in one line
# on standard error and goes on with the terminal (in tmux) or with standard input and output;
# with --host=window it ends with that line and status 1.
set -euo pipefail
program="$(realpath "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux_pane.sh" stale
cd "$work"
unset WAYLAND_DISPLAY
# Under the sanitizers: the window system's libraries (D-Bus) leave allocations at exit that
# are not the program's; memory errors are still caught.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# A display number that no X server answers on.
number=99
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
export DISPLAY=":$number"

status=0
"$program" --host=window </dev/null >out 2>err || status=$?
[ "$status" -eq 1 ] || fail "--host=window on a dead display gave status $status"
[ "$(cat err)" = "zovavere-coder: cannot open a window on $DISPLAY" ] || fail "--host=window said: $(cat err)"
[ ! -s out ] || fail "--host=window printed: $(cat out)"

# No terminal and no pipe (standard input is a device): standard input and output.
status=0
"$program" --no-opening </dev/null >out 2>err || status=$?
[ "$status" -eq 0 ] || fail "on a dead display without a terminal: status $status, $(cat err)"
[ "$(head -n 1 err)" = "zovavere-coder: cannot open a window on $DISPLAY; using standard input and output" ] ||
  fail "without a terminal it said: $(cat err)"
grep -q "Enter number?" out || fail "the menu was not on standard output: $(head -c 300 out)"
! grep -q "XDG_RUNTIME_DIR\|Illegal function call" err || fail "the old failure showed: $(cat err)"
echo "no terminal: one line, then the stream host"

# In a terminal: the terminal host, after the line.
cat >run.sh <<SCRIPT
cd "$work"
DISPLAY=$DISPLAY "$program" --no-opening 2>err.txt
echo "EXIT=\$?"
sleep 600
SCRIPT
tmux_ new-session -d -x 80 -y 30 -s test "bash $work/run.sh"
screen() { tmux_ capture-pane -p -t test; }
wait_for "Enter number?"
tmux_ send-keys -t test 5 Enter
wait_for "EXIT=0"
[ "$(cat err.txt)" = "zovavere-coder: cannot open a window on $DISPLAY; using the terminal" ] ||
  fail "in the terminal it said: $(cat err.txt)"
echo "terminal: one line, then the terminal host"
