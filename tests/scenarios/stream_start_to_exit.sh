#!/usr/bin/env bash
# The whole run through a pipe: the opening show, the menu, choice 5 and the closing screen,
# ending with exit status 0.
set -euo pipefail
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

status=0
printf '5\n' | ZOVAVERE_HOST=stream "$program" >"$work/out" || status=$?
if [ "$status" -ne 0 ]; then
  echo "exit status $status, expected 0"
  exit 1
fi

bar29="$(printf '═%.0s' $(seq 29))"
fail() {
  echo "$1"
  echo "--- transcript:"
  cat "$work/out"
  exit 1
}
# The show first: 28 rows of one character each (a line end after every character), the caption.
show="$(sed -n '1,/^Zovavere\.\.\.$/p' "$work/out")"
[ -n "$show" ] || fail "no opening caption"
characters="$(printf '%s\n' "$show" | sed '$d' | wc -l)"
[ "$characters" -ge 28 ] && [ "$characters" -le $((28 * 77)) ] || fail "$characters characters in the show"
grep -qx "${bar29}Zovavere Coder V1.1b${bar29}" "$work/out" || fail "no menu title bar"
grep -qx '                     5) Exit' "$work/out" || fail "no menu entry 5"
# The answer, then the closing caption, and nothing after it.
[ "$(tail -n 2 "$work/out")" = "Enter number? 5
Zovavere 2000" ] || fail "the run does not end with the answer and the closing caption"
echo "stream start-to-exit scenario: show, menu and closing screen, exit status 0"
