#!/usr/bin/env bash
# scripts/package builds the Debian package; its name, fields and contents are checked with
# dpkg-deb, it is unpacked with dpkg -x and its executable run, and lintian,
# desktop-file-validate and appstreamcli judge it.
# Usage: package_deb.sh [PATH-OF-THE-EXECUTABLE] (not used: the package is built afresh)
set -u
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$source_dir/tests/scenarios/lib/installed_tree.sh"
export LC_ALL=C.UTF-8
need_tools dpkg-deb lintian desktop-file-validate appstreamcli python3
deb_name="zovavere-coder_${version}_$(dpkg --print-architecture).deb"
libdir="lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)"

"$source_dir/scripts/package" "$work/out" >"$work/package.log" 2>&1 || fail "scripts/package: $(tail -n 20 "$work/package.log")"
[ "$(ls "$work/out")" = "$deb_name" ] || fail "scripts/package made \"$(ls "$work/out")\", not $deb_name"
deb="$work/out/$deb_name"

# The control fields: the version, and the libraries dpkg-shlibdeps found, without the font.
[ "$(dpkg-deb -f "$deb" Package)" = zovavere-coder ] || fail "the package is not called zovavere-coder"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libsdl2-2.0-0 libncursesw6 libpng16-16 libstdc++6; do
  [[ ", $depends," == *", $library "* ]] || fail "Depends lacks $library: $depends"
done
[[ "$depends" != *fonts-pc* ]] || fail "Depends names fonts-pc, which only the build needs: $depends"

# The contents: the installed files under /usr, owned by root, with the usual modes.
dpkg-deb -c "$deb" >"$work/contents" || fail "dpkg-deb -c failed"
listed=$(awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' "$work/contents" | sort)
[ "$listed" = "$(installed_files | sort)" ] || fail "the package's files are not the installed files:
$(diff <(installed_files | sort) <(echo "$listed"))"
awk '$2 != "root/root" { exit 1 }' "$work/contents" || fail "files not owned by root: $(grep -v root/root "$work/contents")"
grep -q '^-rwxr-xr-x .* \./usr/bin/zovavere-coder$' "$work/contents" || fail "usr/bin/zovavere-coder is not mode 755"
awk '$1 ~ /^-/ && $6 != "./usr/bin/zovavere-coder" && $1 != "-rw-r--r--" { exit 1 }' "$work/contents" ||
  fail "files other than the executable not mode 644 (the host modules included)"

# Unpacked: the same tree (its executable is run last, below).
dpkg -x "$deb" "$work/root" || fail "dpkg -x failed"
check_tree "$work/root/usr" "$source_dir"

# The judges, then the executable run from the unpacked tree.
lintian --info --fail-on error,warning "$deb" >"$work/lintian" 2>"$work/lintian.err" ||
  fail "lintian: $(cat "$work/lintian" "$work/lintian.err")"
grep -E '^[EW]: ' "$work/lintian" && fail "lintian reports errors or warnings"
desktop-file-validate "$work/root/usr/share/applications/io.github.zovavere.Coder.desktop" >"$work/desktop" 2>&1 ||
  fail "desktop-file-validate: $(cat "$work/desktop")"
[ ! -s "$work/desktop" ] || fail "desktop-file-validate: $(cat "$work/desktop")"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/io.github.zovavere.Coder.metainfo.xml" >"$work/appstream" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream")"
appstreamcli validate-tree --no-net "$work/root" >"$work/appstream" 2>&1 ||
  fail "appstreamcli validate-tree (the metainfo with its desktop entry and icons): $(cat "$work/appstream")"
check_batch "$work/root/usr/bin/zovavere-coder"
check_modules "$work/root/usr/bin/zovavere-coder"
echo "lintian's notes (none an error or a warning):"
[ -s "$work/lintian" ] && cat "$work/lintian" || echo "(none)"
echo "package $deb_name: ok"
