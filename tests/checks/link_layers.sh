#!/usr/bin/env bash
# Every layer's library calls only itself and the layers below it: a symbol that one library
# needs and a library it may not use defines is a call that runs back up.
# Usage: link_layers.sh NM BASE SERVICES CODING HOSTS (the static libraries)
set -u
nm_tool="$1"
declare -A library=([base]="$2" [services]="$3" [coding]="$4" [hosts]="$5")
declare -A allowed=([base]="base" [services]="services base" [coding]="coding services base" [hosts]="hosts base")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for layer in "${!library[@]}"; do
  "$nm_tool" --defined-only --format=just-symbols "${library[$layer]}" 2>/dev/null | sort -u >"$work/$layer.defined"
  "$nm_tool" --undefined-only --format=just-symbols "${library[$layer]}" 2>/dev/null | sort -u >"$work/$layer.needed"
done
status=0
for layer in "${!library[@]}"; do
  for other in "${!library[@]}"; do
    [[ " ${allowed[$layer]} " == *" $other "* ]] && continue
    found=$(comm -12 "$work/$layer.needed" "$work/$other.defined")
    if [ -n "$found" ]; then
      echo "$layer calls up into $other:"
      echo "$found" | head -n 20 | sed 's/^/  /'
      status=1
    fi
  done
done
exit $status
