#!/usr/bin/env bash
# The window and terminal hosts are modules, loaded only by a run that chooses them. The batch
# commands, --help, --version and the stream host load no display or terminal library (the
# dynamic loader's own list of the files it loaded, LD_DEBUG=files, dlopen included); the
# terminal and window hosts load theirs. A module that is missing, broken or another host's is
# a clear message and status 1 when it is named, and the automatic choice goes on without it.
# Usage: host_modules.sh PATH-OF-THE-EXECUTABLE (its modules beside it, as the build tree has them)
set -u
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
display_or_terminal='lib(SDL2|X11|xcb|wayland|decor|asound|pulse|dbus|ncurses|tinfo)|zovavere-coder-(window|terminal)\.so'

# loaded COMMAND...: runs the command (standard input as the caller gives it) and leaves the
# files the loader loaded for it, one a line, in $work/loaded; its status in $status.
loaded() {
  rm -f "$work"/ld.*
  status=0
  LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" timeout 20 "$@" >"$work/out" 2>"$work/err" || status=$?
  cat "$work"/ld.* 2>/dev/null | sed -n 's/^ *[0-9]*:[[:space:]]*file=\([^ ]*\) .*/\1/p' | sort -u >"$work/loaded"
  [ -s "$work/loaded" ] || fail "LD_DEBUG=files listed nothing for $*"
}
# loads_none WHAT: the last run loaded no display or terminal library.
loads_none() {
  local found
  found=$(grep -E "$display_or_terminal" "$work/loaded")
  [ -z "$found" ] || fail "$1 loaded $(echo $found)"
}

# Under the sanitizers: the window system's libraries (D-Bus) leave allocations at exit that
# are not the program's; memory errors are still caught.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

cd "$work" || exit 1
printf 'A line to code.\r\nAnd another.\r\n' >notes.txt
cp notes.txt original.txt
export TERM=xterm DISPLAY=:97531  # a display named that answers nothing, a terminal type with an entry
unset WAYLAND_DISPLAY

loaded "$program" --version </dev/null
loads_none "--version"
loaded "$program" --help </dev/null
loads_none "--help"
loaded "$program" code notes.txt </dev/null
[ "$status" -eq 0 ] && [ -s notes.c11 ] || fail "code: status $status, $(cat "$work/err")"
loads_none "code"
rm notes.txt
loaded "$program" decode notes.c11 </dev/null
cmp -s notes.txt original.txt || fail "decode: status $status, $(cat "$work/err")"
loads_none "decode"
loaded "$program" inspect notes.c11 </dev/null
loads_none "inspect"
loaded "$program" decode - <notes.c11
loads_none "decode -"
# The stream host: keys from a pipe, or input that is no terminal with no window system (where
# the input ends before a key, the run ends as at a break).
printf '5\n' >keys
loaded sh -c 'cat keys | exec "$0"' "$program"
[ "$status" -eq 0 ] && grep -q 'Enter number? 5' "$work/out" || fail "the stream host from a pipe: status $status"
loads_none "the stream host (a pipe)"
loaded env -u DISPLAY "$program" </dev/null
grep -q 'Enter number?' "$work/out" || fail "the stream host from /dev/null: status $status, $(cat "$work/err")"
loads_none "the stream host (/dev/null, no window system)"

# The hosts in modules load them, and their libraries, when chosen.
loaded "$program" --host=terminal </dev/null
grep -qE '/zovavere-coder-terminal\.so$' "$work/loaded" && grep -q 'libncursesw' "$work/loaded" ||
  fail "--host=terminal did not load the terminal module and ncurses: $(cat "$work/loaded")"
grep -qE 'lib(SDL2|X11)' "$work/loaded" && fail "--host=terminal loaded the window's libraries"
loaded "$program" --host=window </dev/null
grep -qE '/zovavere-coder-window\.so$' "$work/loaded" && grep -q 'libSDL2' "$work/loaded" ||
  fail "--host=window did not load the window module and SDL2: $(cat "$work/loaded")"
[ "$(cat "$work/err")" = "zovavere-coder: cannot open a window on :97531" ] || fail "--host=window: $(cat "$work/err")"

# A copy of the executable with no modules: the batch needs none; a host named that is missing
# is a clear message and status 1; the automatic choice says so and runs the stream host.
mkdir -p alone/bin
cp "$program" alone/bin/zovavere-coder
lone="$work/alone/bin/zovavere-coder"
(cd alone && "$lone" code ../notes.txt --force -q </dev/null) || fail "the batch of a program without its modules"
for host in terminal window; do
  status=0
  "$lone" --host=$host </dev/null >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 1 ] || fail "--host=$host without its module: status $status, not 1"
  grep -qx "zovavere-coder: cannot load the $host host: $work/alone/bin/.*/zovavere-coder-$host\.so: No such file or directory" \
    "$work/err" || fail "--host=$host without its module says: $(cat "$work/err")"
done
status=0
timeout 20 "$lone" </dev/null >"$work/out" 2>"$work/err" || status=$?
grep -qx "zovavere-coder: cannot load the window host: .*/zovavere-coder-window\.so: No such file or directory; trying the terminal" \
  "$work/err" || fail "the automatic choice without the window module says: $(cat "$work/err")"
grep -q 'Enter number?' "$work/out" || fail "the automatic choice did not run the stream host: status $status"

# A broken module, and the module of the other host under this one's name.
printf 'not a module\n' >alone/bin/zovavere-coder-terminal.so
status=0
"$lone" --host=terminal </dev/null >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] && grep -q "^zovavere-coder: cannot load the terminal host: $work/alone/bin/zovavere-coder-terminal\.so: ." \
  "$work/err" || fail "a broken module: status $status, $(cat "$work/err")"
cp "$(dirname "$program")/zovavere-coder-window.so" alone/bin/zovavere-coder-terminal.so
status=0
"$lone" --host=terminal </dev/null >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] && [ "$(cat "$work/err")" = "zovavere-coder: cannot load the terminal host: $work/alone/bin/zovavere-coder-terminal.so: the module of another host (window)" ] ||
  fail "the window module as the terminal's: status $status, $(cat "$work/err")"
echo "host modules: loaded only when chosen, a missing or broken one said clearly"
