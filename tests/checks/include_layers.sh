#!/usr/bin/env bash
# Every include looks down a layer or stays in its own: base/ includes only itself, services/
# the base, coding/ the services and the base, a host (host/) only the base and its own folder;
# app/ alone includes coding/ and the hosts. link_layers.sh checks the same of the libraries'
# symbols; this names the include.
set -u
root="${1:?usage: include_layers.sh SOURCE_DIR}"
cd "$root" || exit 2
status=0
check() {  # FOLDER ALLOWED-PATTERN
  local found
  found=$(grep -rnE '^#include "' "$1" --include='*.h' --include='*.cpp' | grep -vE "#include \"($2)/" || true)
  if [ -n "$found" ]; then
    echo "$1 includes what lies above it:"
    echo "$found" | sed 's/^/  /'
    status=1
  fi
}
check base 'base|generated'
check services 'base|services|generated'
check coding 'base|services|coding|generated'
check host 'base|host|generated'
exit $status
