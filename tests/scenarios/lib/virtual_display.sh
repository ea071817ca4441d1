# Sourced by the real-window scenarios: a work directory with a snapshot folder, a deadline for
# the whole run, fail(), in_time(), snapshot, wait_for_screen, find_window (with xdotool among
# the TOOLs), and a virtual X server on the first free display (DISPLAY is exported). The
# caller sets `program`, and `program_pid` once it starts the program.
# Usage: source virtual_display.sh TOOL...   (the tools the scenario needs besides Xvfb)
export LC_ALL=C.UTF-8
# The picture checks need Pillow from Debian's python3-pil: Debian's Python comes first.
export PATH="/usr/bin:$PATH"

work=$(mktemp -d)
snaps=$work/snapshots
mkdir -p "$snaps"
deadline=$((SECONDS + 150))  # the whole run, however loaded the machine
xvfb_pid=
program_pid=

cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/stderr" ] && { echo "--- program's standard error:" >&2; cat "$work/stderr" >&2; }
  exit 1
}

in_time() { ((SECONDS < deadline)); }

for tool in Xvfb "$@"; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/test installs it)"
done

# The server writes the display's number when it is ready.
exec {display_fd}>"$work/display"
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec {display_fd}>&-
until [ -s "$work/display" ]; do
  in_time && kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
export DISPLAY=:$(head -n 1 "$work/display")

# Under the sanitizers: the desktop's libraries (D-Bus, the GL driver) leave allocations at exit
# that are not the program's; memory errors are still caught.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# snapshot NUMBER: the path of that snapshot without its extension (add .txt or .png).
snapshot() { printf '%s/%04d' "$snaps" "$1"; }

# A snapshot's .txt is complete when it has its 61 lines (30 rows, an empty line, 30 colour rows).
complete() { [ "$(grep -c '' "$1" 2>/dev/null)" = 61 ]; }

# wait_for_screen AFTER ROW COLUMN TEXT: the number of the first snapshot after number AFTER
# whose row ROW holds TEXT from column COLUMN on.
wait_for_screen() {
  local after=$1 row=$2 column=$3 text=$4 file number line
  while in_time; do
    for file in "$snaps"/*.txt; do
      [ -e "$file" ] || continue
      number=$((10#$(basename "$file" .txt)))
      ((number > after)) && complete "$file" || continue
      line=$(sed -n "${row}p" "$file")
      if [ "${line:column-1:${#text}}" = "$text" ]; then
        echo "$number"
        return 0
      fi
    done
    kill -0 "$program_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# find_window: sets `window` to the program's window, found by its title (xdotool).
find_window() {
  window=$(timeout 20 xdotool search --sync --name '^Zovavere Coder V1\.1b$' | head -n 1)
  [ -n "$window" ] || fail "no window titled \"Zovavere Coder V1.1b\""
}
