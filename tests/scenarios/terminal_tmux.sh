#!/usr/bin/env bash
# The real executable in a real terminal: tmux at 80 x 30, keys typed with send-keys, the
# screen read with capture-pane. The menu and its colours, a bad choice, a window too small
# and back, a v1.0 round trip of a small file, editing keys and Ctrl+C at the menu, and the
# terminal given back as it was after a break and after SIGTERM.
set -uo pipefail
program="$(realpath "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux_pane.sh" test

screen() { tmux_ capture-pane -p -t test; }
row() { screen | sed -n "${1}p"; }

# Starts the program in a shell of its own, which records the terminal's modes before and
# after it and its exit status, then keeps the pane open.
start() {
  cat >"$work/run.sh" <<EOF
cd "$work/files"
stty -g >"$work/modes.before"
printf 'BEFORE-MARK\n'
ZOVAVERE_HOST=terminal "$program"
status=\$?
stty -g >"$work/modes.after"
echo "EXIT=\$status"
sleep 600
EOF
  rm -f "$work/modes.before" "$work/modes.after"
  tmux_ kill-server 2>/dev/null
  runs=$((runs + 1))
  tmux_ new-session -d -x 80 -y 30 -s test "bash $work/run.sh"
}

# The program, a child of the pane's shell.
program_pid() { pgrep -P "$(tmux_ display -p -t test '#{pane_pid}')" | head -1; }

# After the program has ended: the user's screen is back, with the cursor and the modes.
expect_restored() {
  local status="$1"
  wait_for "EXIT="
  screen | grep -qx "BEFORE-MARK" || fail "the screen from before the program did not come back"
  # (a key typed after the end is echoed in front of it)
  screen | grep -q "EXIT=$status\$" || fail "exit status is not $status"
  [ "$(tmux_ display -p -t test '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
  [ "$(tmux_ display -p -t test '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"
  [ "$(tmux_ display -p -t test '#{keypad_cursor_flag}')" = 0 ] || fail "cursor keys still in application mode"
  cmp -s "$work/modes.before" "$work/modes.after" || fail "terminal modes differ after the program"
}

bar() { printf '═%.0s' $(seq "$1"); }
menu_title="$(bar 29)Zovavere Coder V1.1b$(bar 29)"

expect_menu() {
  wait_for "Enter number?"
  local expected=(
    [1]="$menu_title"
    [4]="                     1) Code any kind of text file to v1.1 code"
    [6]="                     2) Decode a v1.1 .c11 file"
    [8]="                     3) Code a .txt file to v1.0 code"
    [10]="                     4) Decode a v1.0 .cod file"
    [12]="                     5) Exit"
  )
  local n
  for n in "${!expected[@]}"; do
    [ "$(row "$n")" = "${expected[$n]}" ] || fail "menu row $n is \"$(row "$n")\", expected \"${expected[$n]}\""
  done
  # The prompt, then the line editor's block mark over a blank: a blank in reverse video.
  [ "$(row 16)" = "Enter number?" ] || fail "menu row 16 is \"$(row 16)\""
  tmux_ capture-pane -p -e -N -t test | sed -n 16p | grep -qP '\?(\e\[[0-9;]*m)* (\e\[[0-9;]*m)*\e\[7m' || fail "no mark after the prompt"
}

mkdir -p "$work/files"
printf 'Hello, world\r\n\r\nThe end ~\r\n' >"$work/files/small.txt"
cp "$work/files/small.txt" "$work/original.txt"

# --- The menu, in its colours: yellow title, green entries, light green prompt.
start
expect_menu
shown_in() { tmux_ capture-pane -p -e -t test | grep -qE $'\e\\['"$1"$'m(\e\\[[0-9;]*m)*'"$2"; }
shown_in 93 ═ || fail "the title bar is not bright yellow"
shown_in 32 '1\)' || fail "the menu entries are not green"
shown_in 92 Enter || fail "the prompt is not light green"

# --- A bad choice and its screen, then back to the menu.
tmux_ send-keys -t test 7 Enter
wait_for "Press any key to return to menu.."
[ "$(row 1)" = "$(bar 25)Zovavere Coder V1.1b - ERROR$(bar 25)" ] || fail "bad-choice title is \"$(row 1)\""
[ "$(row 4)" = "ERROR: Number must be from 1 to 5" ] || fail "bad-choice row 4 is \"$(row 4)\""
[ "$(row 6)" = "Press any key to return to menu.." ] || fail "bad-choice row 6 is \"$(row 6)\""
shown_in 31 ERROR: || fail "the bad-choice message is not red"
tmux_ send-keys -t test x
expect_menu

# --- Too small a window shows one line asking for more; the whole grid comes back.
tmux_ resize-window -t test -x 60 -y 20
wait_for "at least 80 x 30"
tmux_ resize-window -t test -x 80 -y 30
expect_menu

# --- A v1.0 round trip: small.txt to small.cod and back to a fresh small.txt.
round_trip() {
  tmux_ send-keys -t test 3 Enter
  for _ in $(seq 300); do
    screen | grep -qF "Enter file name?" && break
    screen | grep -qF "Press any key to return to menu.." && fail "choice 3 asked for no file name"
    sleep 0.2
  done
  tmux_ send-keys -t test -l small.txt
  tmux_ send-keys -t test Enter
  wait_for "Press any key to return to menu.."
  [ -f "$work/files/small.cod" ] || fail "choice 3 wrote no small.cod"
  screen | grep -qx "Your coded file is called: small.cod" || fail "no \"Your coded file is called: small.cod\""
  tmux_ send-keys -t test x
  expect_menu
  rm "$work/files/small.txt"
  tmux_ send-keys -t test 4 Enter
  wait_for "Enter file name?"
  tmux_ send-keys -t test -l small.cod
  tmux_ send-keys -t test Enter
  wait_for "Press any key to return to menu.."
  screen | grep -qx "Your decoded file is called: small.txt" || fail "no \"Your decoded file is called: small.txt\""
  cmp -s "$work/original.txt" "$work/files/small.txt" || fail "small.txt decoded from small.cod differs from the original"
  tmux_ send-keys -t test x
  expect_menu
  echo "v1.0 round trip: small.txt came back byte for byte"
}
round_trip

# --- Editing keys at the menu prompt, then Ctrl+C: "*Break*" right after the answer as it
# stands, then the end prompt. Esc alone clears the answer; the keys that send sequences
# (F1, Up, PgDn, Alt+A) change nothing, so none of them was split into Esc and characters.
tmux_ send-keys -t test -l zz
wait_for "Enter number? zz"
tmux_ send-keys -t test Escape
for _ in $(seq 300); do
  row 16 | grep -qF zz || break
  sleep 0.2
done
row 16 | grep -qF zz && fail "Esc did not clear the answer"
tmux_ send-keys -t test -l "ab cd"
tmux_ send-keys -t test C-Left DC Home DC End BSpace Left IC
tmux_ send-keys -t test -l x
tmux_ send-keys -t test F1 Up PageDown M-a C-c
wait_for "Hit any key to return to system"
[ "$(row 16)" = "Enter number? bx *Break*" ] || fail "row 16 is \"$(row 16)\" after the edits and Ctrl+C"
[ "$(row 17)" = "Hit any key to return to system" ] || fail "row 17 is \"$(row 17)\" after Ctrl+C"
# Keys before the prompt and during its one-second pause do not end it: press one after it,
# and again only if that one came too early on a slow machine.
sleep 1.5
for _ in $(seq 20); do
  tmux_ send-keys -t test x
  for _ in $(seq 15); do
    screen | grep -qF "EXIT=" && break 2
    sleep 0.2
  done
done
expect_restored 0

# --- SIGTERM at the menu ends the program with status 143 and gives the terminal back.
start
expect_menu
pid="$(program_pid)"
[ -n "$pid" ] || fail "no program process to signal"
kill -TERM "$pid"
expect_restored 143

echo "terminal scenario: menu, bad choice, resize, editing keys, break and SIGTERM as expected"
