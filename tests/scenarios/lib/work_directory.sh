# Sourced by the scenarios that run the program beside helper processes: a fresh work
# directory made current, the helpers (pids the caller adds to `helpers`) killed and the
# directory removed at the exit, and fail().
work="$(mktemp -d)"
helpers=()
cleanup() {
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

fail() {
  echo "FAIL: $*"
  exit 1
}
