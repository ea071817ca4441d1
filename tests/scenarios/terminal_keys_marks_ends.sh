#!/usr/bin/env bash
# The real executable in tmux, as people's terminals meet it: the editing keys in the sequences
# tmux sends under TERM=xterm-256color, unknown sequences dropped, the character under the
# editing mark in reverse video or underlined, a UTF-8 file name typed and found, the line on
# standard error after an error and after a break, NO_COLOR, and TERM=dumb (line mode when
# chosen automatically, error 5 with the reason when the terminal host is asked for).
set -uo pipefail
program="$(realpath "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux_pane.sh" keys
unset DISPLAY WAYLAND_DISPLAY ZOVAVERE_HOST NO_COLOR

screen() { tmux_ capture-pane -p -J -t test; }
row() { screen | sed -n "${1}p" | sed "s/ *$//"; }
# Row N with its attributes as tmux keeps them (SGR sequences).
row_e() { tmux_ capture-pane -p -e -N -t test | sed -n "${1}p"; }

# start ENVIRONMENT...: the program in the pane under that environment, then its exit status.
start() {
  {
    echo "cd '$work/files'"
    echo "env $* '$program'"
    echo 'echo "EXIT=$?"'
    echo 'sleep 600'
  } >"$work/run.sh"
  tmux_ kill-server 2>/dev/null
  runs=$((runs + 1))
  tmux_ new-session -d -x 80 -y 30 -s test "bash $work/run.sh"
}

send() { tmux_ send-keys -t test "$@"; }
type_() { tmux_ send-keys -t test -l "$1"; }

# The end prompt takes a key pressed after its pause: one is sent until the program ends.
dismiss_end_prompt() {
  wait_for "Hit any key to return to system"
  sleep 1.2
  for _ in $(seq 20); do
    send x
    for _ in $(seq 10); do
      screen | grep -qF "EXIT=" && return 0
      sleep 0.2
    done
  done
  fail "the end prompt did not end"
}

# wait_row N TEXT: row N reads exactly TEXT.
wait_row() {
  for _ in $(seq 300); do
    [ "$(row "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  fail "row $1 is \"$(row "$1")\", expected \"$2\""
}

mkdir -p "$work/files"
printf 'Gruesse\r\n' >"$work/files/Grüße.txt"

# --- Editing keys at the menu prompt under TERM=xterm-256color. Each step: keys, then the
# answer as row 16 shows it, then the marked character and how it is shown (7 reverse video,
# 4 underlined).
start TERM=xterm-256color ZOVAVERE_HOST=terminal
wait_for "Enter number?"
steps=(
  "type:bcd|bcd| |7"
  "keys:Home|bcd|b|7"
  "type:a|acd|c|7"
  "keys:End|acd| |7"
  "keys:IC|acd| |4"
  "type:e|acde| |4"
  "raw:\e[99~|acde| |4"
  "keys:M-. F5 F12 PPage NPage|acde| |4"
  "keys:Left|acde|e|4"
  "keys:DC|acd| |4"
  "keys:Home DC|cd|c|4"
)
for step in "${steps[@]}"; do
  IFS='|' read -r action answer marked look <<<"$step"
  case $action in
    type:*) type_ "${action#type:}" ;;
    raw:*) type_ "$(printf '%b' "${action#raw:}")" ;;
    keys:*) read -ra keys <<<"${action#keys:}"; send "${keys[@]}" ;;
  esac
  wait_row 16 "Enter number? $answer"
  # The marked cell: its attribute, then (after any colour) its character.
  for _ in $(seq 150); do
    row_e 16 | grep -qP "\e\[${look}m(\e\[[0-9;]*m)*\Q${marked}\E" && break
    sleep 0.1
  done
  row_e 16 | grep -qP "\e\[${look}m(\e\[[0-9;]*m)*\Q${marked}\E" ||
    fail "after $action the mark is not \"$marked\" shown with attribute $look: $(row_e 16 | cat -v)"
done
echo "editing keys, unknown sequences and the mark as expected"
send C-c
dismiss_end_prompt
screen | grep -qx "zovavere-coder: \*Break\*" || fail "no \"zovavere-coder: *Break*\" after the break"
screen | grep -qx "EXIT=0" || fail "exit status after the break is not 0"

# --- A name typed in UTF-8 is found; then a missing one ends the program with error 53, and
# the report line stays on the terminal after it is given back.
start TERM=xterm-256color ZOVAVERE_HOST=terminal
wait_for "Enter number?"
send 3 Enter
wait_for "Enter file name?"
type_ "Grüße.txt"
send Enter
wait_for "Press any key to return to menu.."
screen | grep -qx "Your coded file is called: Grüße.cod" || fail "no \"Your coded file is called: Grüße.cod\""
[ -s "$work/files/Grüße.cod" ] || fail "Grüße.txt was not coded into Grüße.cod"
send x
wait_for "Enter number?"
send 3 Enter
wait_for "Enter file name?"
type_ "nothere.txt"
send Enter
wait_for "File not found in module"
report=$(screen | grep -m1 "^File not found in module DIDEZ2   at address ")
[ -n "$report" ] || fail "no report line"
dismiss_end_prompt
screen | grep -qxF "zovavere-coder: $report" || fail "standard error did not get \"zovavere-coder: $report\""
screen | grep -qx "EXIT=53" || fail "exit status after error 53 is not 53"
echo "UTF-8 name and the standard error line as expected"

# --- NO_COLOR: no colours at all; the bright colours (the title, the prompt) bold, the menu's
# green entries plain.
start TERM=xterm-256color ZOVAVERE_HOST=terminal NO_COLOR=1
wait_for "Enter number?"
colours=$(tmux_ capture-pane -p -e -t test | grep -oP '\e\[[0-9;]*m' | grep -P '\e\[([0-9;]*;)?(3[0-7]|9[0-7]|4[0-7]|38|48)[;m]')
[ -z "$colours" ] || fail "colours shown with NO_COLOR set: $(echo "$colours" | cat -v | sort -u | tr '\n' ' ')"
row_e 1 | grep -qP '^\e\[1m═' || fail "the title bar is not bold: $(row_e 1 | cat -v)"
row_e 4 | grep -qP '^(\e\[(0|39|49)m)* +1\) Code' || fail "the menu entry is not plain: $(row_e 4 | cat -v)"
row_e 16 | grep -qP '\e\[1mEnter' || fail "the prompt is not bold: $(row_e 16 | cat -v)"
echo "NO_COLOR as expected"

# --- TERM=dumb: chosen automatically, the line mode of the stream host; asked for, the reason
# on standard error and error 5.
start TERM=dumb
wait_for "Enter number?"
screen | grep -qx "                     5) Exit" || fail "the menu is not shown line by line"
send 5 Enter
wait_for "EXIT="
screen | grep -qx "EXIT=0" || fail "the line mode did not end with status 0"
start TERM=dumb ZOVAVERE_HOST=terminal
wait_for "EXIT="
screen | grep -qx "zovavere-coder: this terminal cannot show the screen: TERM=dumb cannot place the cursor" ||
  fail "no reason for the refused terminal"
screen | grep -q "^zovavere-coder: Illegal function call in module DIDEZ2" || fail "no error line for error 5"
screen | grep -qx "EXIT=5" || fail "the refused terminal did not end with status 5"

echo "terminal keys, marks and ends scenario passed"
