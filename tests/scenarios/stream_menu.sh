#!/usr/bin/env bash
# Keys piped into the real executable: a bad choice, a key for the pause, then the end of the
# input at the menu prompt, which ends the program as a break does. Compares the transcript
# from the first menu on (the opening show before it is random).
set -euo pipefail
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

status=0
printf '7\n ' | ZOVAVERE_HOST=stream "$program" >"$work/out" || status=$?
if [ "$status" -ne 0 ]; then
  echo "exit status $status, expected 0"
  exit 1
fi

bar29="$(printf '═%.0s' $(seq 29))"
bar25="$(printf '═%.0s' $(seq 25))"
menu="${bar29}Zovavere Coder V1.1b${bar29}


                     1) Code any kind of text file to v1.1 code

                     2) Decode a v1.1 .c11 file

                     3) Code a .txt file to v1.0 code

                     4) Decode a v1.0 .cod file

                     5) Exit



Enter number? "
{
  printf '%s7\n' "$menu"
  printf '%sZovavere Coder V1.1b - ERROR%s\n\n\nERROR: Number must be from 1 to 5\n\nPress any key to return to menu..\n' "$bar25" "$bar25"
  printf '%s*Break*' "$menu"
} >"$work/expected"

sed -n "/^${bar29}Zovavere Coder V1.1b${bar29}\$/,\$p" "$work/out" >"$work/actual"
if ! cmp -s "$work/expected" "$work/actual"; then
  echo "transcript differs:"
  diff "$work/expected" "$work/actual" || true
  exit 1
fi
echo "stream menu scenario: transcript as expected"
