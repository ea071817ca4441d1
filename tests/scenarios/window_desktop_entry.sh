#!/usr/bin/env bash
# The desktop entry as a launcher uses it: it passes desktop-file-validate, its id is the
# metainfo's component id, and its Exec line, started with a pipe on standard input (as a
# launcher may start it), opens the program's window.
# Usage: window_desktop_entry.sh PATH-OF-THE-EXECUTABLE
set -u
program=$(realpath "$1")
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/lib/virtual_display.sh" xdotool desktop-file-validate
entry="$source_dir/dist/io.github.zovavere.Coder.desktop"
metainfo="$source_dir/dist/io.github.zovavere.Coder.metainfo.xml"

out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")
[ "$id.desktop" = "$(basename "$entry")" ] || fail "the metainfo's id $id is not the desktop entry's $(basename "$entry")"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo launches another entry"
! grep -qi '^Keywords=.*cipher' "$entry" || fail "the keywords call it a cipher"

# The Exec line, with the program found on PATH as an installed one is; standard input a pipe
# that stays open and silent.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[[ "$exec_line" == zovavere-coder* ]] || fail "Exec does not start the program: $exec_line"
mkdir "$work/bin"
ln -s "$program" "$work/bin/zovavere-coder"
mkfifo "$work/keys"
exec {keys}<>"$work/keys"
(cd "$work" && PATH="$work/bin:$PATH" ZOVAVERE_SNAPSHOTS=$snaps exec $exec_line <"$work/keys" >"$work/stdout" 2>"$work/stderr") &
program_pid=$!
wait_for_screen 0 16 1 "Enter number?" >/dev/null || fail "the menu never showed in a window"
find_window
[ ! -s "$work/stdout" ] || fail "the program wrote to standard output: $(head -c 200 "$work/stdout")"
echo "desktop entry: valid, the metainfo's id, and its Exec line opens the window from a pipe"
