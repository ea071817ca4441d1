# Sourced by the real-terminal scenarios: a work directory, tmux servers of their own (tmux_,
# one server per value of `runs`), their cleanup, fail() with the screen, and wait_for TEXT,
# which reads the pane through the caller's screen().
# Usage: source tmux_pane.sh NAME   (NAME tells the scenario's servers apart)
command -v tmux >/dev/null || { echo "tmux is not installed (scripts/setup installs it)"; exit 1; }

tmux_name="$1"
work="$(mktemp -d)"
export TMUX_TMPDIR="$work"  # the private sockets go with the rest
runs=0                      # each run gets a tmux server of its own
tmux_() { tmux -L "zovavere-$tmux_name-$runs" -f "$work/tmux.conf" "$@"; }
cleanup() {
  tmux_ kill-server 2>/dev/null || true  # (no server is no fault, also under set -e)
  rm -rf "$work"
}
trap cleanup EXIT
printf 'set -g default-terminal tmux-256color\nset -g escape-time 0\n' >"$work/tmux.conf"
export LANG=C.UTF-8

fail() {
  echo "FAILED: $*"
  echo "--- screen:"
  tmux_ capture-pane -p -t test 2>/dev/null
  exit 1
}

# Waits (at most 60 s, the machine may be loaded) until the screen shows the text.
wait_for() {
  local text="$1"
  for _ in $(seq 300); do
    screen | grep -qF -- "$text" && return 0
    sleep 0.2
  done
  fail "\"$text\" did not appear"
}
