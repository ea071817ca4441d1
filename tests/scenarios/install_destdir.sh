#!/usr/bin/env bash
# The build tree of the executable installed twice: into a staging directory with DESTDIR, and
# into a prefix of its own as into /usr/local. Each holds exactly the installed files; the
# manual page shows without warnings and names every option of --help; the installed
# executable runs its batch commands.
# Usage: install_destdir.sh PATH-OF-THE-EXECUTABLE (in the top of its build tree)
set -u
build=$(dirname "$(realpath "$1")")
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$source_dir/tests/scenarios/lib/installed_tree.sh"
export LC_ALL=C.UTF-8
need_tools python3 man groff mandoc

# DESTDIR: everything lands under the staging directory, below the configured prefix.
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
[ -n "$prefix" ] || fail "no CMAKE_INSTALL_PREFIX in $build/CMakeCache.txt"
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
[ -n "$libdir" ] || fail "no CMAKE_INSTALL_LIBDIR in $build/CMakeCache.txt"
DESTDIR="$work/root" cmake --install "$build" >"$work/install.log" 2>&1 || fail "DESTDIR install: $(cat "$work/install.log")"
outside=$(find "$work/root" -type f | grep -v "^$work/root$prefix/")
[ -z "$outside" ] || fail "installed outside $prefix: $outside"
check_tree "$work/root$prefix" "$source_dir"

# --prefix: the same files in the same places below another prefix, and they work there.
cmake --install "$build" --prefix "$work/local" >"$work/install.log" 2>&1 || fail "install --prefix: $(cat "$work/install.log")"
check_tree "$work/local" "$source_dir"
check_man "$work/local/share/man/man1/zovavere-coder.1.gz"
check_help "$work/local/bin/zovavere-coder"
check_batch "$work/local/bin/zovavere-coder"
check_modules "$work/local/bin/zovavere-coder"
echo "install into DESTDIR and a prefix: ok"
