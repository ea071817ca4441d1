# Sourced by the install and package scenarios: the version the source tree sets, need_tools,
# what an installation holds, and checks of an installed tree and of its executable. The caller
# defines fail() and source_dir (the source tree).

version=$(sed -n 's/^set(ZOVAVERE_VERSION "\(.*\)")$/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || fail "no ZOVAVERE_VERSION in CMakeLists.txt"

# need_tools TOOL...: fails unless every tool is installed.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/test installs it)"
  done
}

# The installed files, relative to the prefix; the caller sets libdir, the library folder
# below the prefix (lib, or lib/<multiarch> for /usr).
installed_files() {
  local size
  echo bin/zovavere-coder
  echo "$libdir/zovavere-coder/zovavere-coder-window.so"
  echo "$libdir/zovavere-coder/zovavere-coder-terminal.so"
  for size in 16 32 48 64 128 256; do echo "share/icons/hicolor/${size}x${size}/apps/zovavere-coder.png"; done
  printf '%s\n' \
    share/applications/io.github.zovavere.Coder.desktop \
    share/doc/zovavere-coder/README.md \
    share/doc/zovavere-coder/changelog.gz \
    share/doc/zovavere-coder/copyright \
    share/man/man1/zovavere-coder.1.gz \
    share/metainfo/io.github.zovavere.Coder.metainfo.xml \
    share/zovavere-coder/screenshots/menu.png
}

# png_size FILE: "WIDTH HEIGHT COLOUR-TYPE" from the picture's header.
png_size() {
  python3 - "$1" <<'PYTHON'
import struct, sys
data = open(sys.argv[1], "rb").read(33)
assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR", "not a PNG picture"
width, height, depth, colour_type = struct.unpack(">IIBB", data[16:26])
print(width, height, colour_type)
PYTHON
}

# check_tree DIR SOURCE: DIR (the prefix) holds exactly the installed files, each as it should
# be; SOURCE is the source tree.
check_tree() {
  local dir=$1 source=$2 size found
  found=$(cd "$dir" && find . -type f -o -type l | sed 's|^\./||' | sort)
  [ "$found" = "$(installed_files | sort)" ] || fail "the files under $dir are not the installed files:
$(diff <(installed_files | sort) <(echo "$found"))"
  [ -x "$dir/bin/zovavere-coder" ] || fail "bin/zovavere-coder is not executable"
  for size in 16 32 48 64 128 256; do
    [ "$(png_size "$dir/share/icons/hicolor/${size}x${size}/apps/zovavere-coder.png")" = "$size $size 6" ] ||
      fail "the ${size}x${size} icon is not a $size x $size RGBA picture"
  done
  [ "$(png_size "$dir/share/zovavere-coder/screenshots/menu.png")" = "640 480 3" ] ||
    fail "the screenshot is not a 640 x 480 palette picture"
  cmp -s "$dir/share/doc/zovavere-coder/README.md" "$source/README.md" || fail "the installed README differs"
  zcat "$dir/share/doc/zovavere-coder/changelog.gz" | head -n 1 | grep -q '^zovavere-coder (' ||
    fail "changelog.gz is not a gzipped Debian changelog"
  # The font's copyright and licence stand in the copyright file exactly as fonts-pc gives them.
  local font=/usr/share/doc/fonts-pc/copyright
  if [ -r "$font" ]; then
    awk '/^Files: \*$/ {on = 1; next} on && /^$/ {exit} on' "$font" >"$work/font-licence"
    [ -s "$work/font-licence" ] || fail "no licence paragraph in $font"
    grep -qxF 'License: Expat' "$dir/share/doc/zovavere-coder/copyright" || fail "copyright names no Expat (MIT) licence"
    python3 -c 'import sys; sys.exit(open(sys.argv[1]).read() not in open(sys.argv[2]).read())' \
      "$work/font-licence" "$dir/share/doc/zovavere-coder/copyright" ||
      fail "the font's copyright and licence are not in the copyright file as $font gives them"
  fi
}

# check_man PAGE.gz: the manual page shows with no warning from man, groff or mandoc.
check_man() {
  local page=$1 out
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$work/man.txt") || fail "man -l failed: $out"
  [ -z "$out" ] || fail "man -l warns: $out"
  grep -q 'zovavere-coder decode' "$work/man.txt" || fail "the manual page shows no batch commands"
  out=$(zcat "$page" | groff -ww -z -man 2>&1) || fail "groff failed: $out"
  [ -z "$out" ] || fail "groff -ww warns: $out"
  zcat "$page" >"$work/zovavere-coder.1"
  out=$(mandoc -T lint -W warning "$work/zovavere-coder.1" 2>&1) || fail "mandoc -T lint: $out"
  [ -z "$out" ] || fail "mandoc -T lint warns: $out"
}

# check_help PROGRAM: every option and command that --help names is in the manual page that
# check_man showed.
check_help() {
  local program=$1 help word
  help=$(timeout 20 "$program" --help </dev/null) || fail "--help ended with status $?"
  [ -n "$help" ] || fail "--help printed nothing"
  for word in $(grep -oE -- '(^|[][ |])--?[a-z]([a-z0-9.-]*[a-z0-9])?' <<<"$help" | tr -d '][ |' | sort -u) code decode; do
    grep -qF -- "$word" "$work/man.txt" || fail "the manual page does not name $word, which --help names"
  done
}

# check_modules PROGRAM: the installed program finds its host modules in its own library
# folder and runs them: the terminal host says why a dumb terminal cannot show the screen, and
# the window host why a display that does not exist answers nothing.
check_modules() {
  local program=$1 out
  out=$(TERM=dumb timeout 20 "$program" --host=terminal </dev/null 2>&1 >/dev/null) || true
  grep -qF "this terminal cannot show the screen: TERM=dumb cannot place the cursor" <<<"$out" ||
    fail "the installed terminal host did not run: $out"
  # (Under the sanitizers, D-Bus's allocations left at exit are not the program's leaks.)
  out=$(DISPLAY=:97531 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" timeout 20 "$program" --host=window \
    </dev/null 2>&1 >/dev/null) || true
  [ "$out" = "zovavere-coder: cannot open a window on :97531" ] || fail "the installed window host did not run: $out"
}

# check_batch PROGRAM: --version, then a v1.1 and a v1.0 round trip of a small text through
# the batch commands in a directory of its own. (No command may wait for keys.)
check_batch() {
  local program=$1 out
  out=$(timeout 20 "$program" --version </dev/null) || fail "--version ended with status $?"
  [ "$(head -n 1 <<<"$out")" = "zovavere-coder $version" ] || fail "--version shows \"$(head -c 300 <<<"$out")\""
  grep -q '^Copyright (C) ' <<<"$out" && grep -q '^License MIT' <<<"$out" ||
    fail "--version names no copyright and licence: $out"

  mkdir "$work/batch"
  (
    cd "$work/batch" || exit 1
    exec </dev/null
    printf 'First line of the notes.\r\n\r\nTabs\tand blanks  at the end  \r\n' >notes.txt
    cp notes.txt original.txt
    [ "$("$program" code notes.txt)" = notes.c11 ] || { echo "code did not report notes.c11"; exit 1; }
    [ "$("$program" code --v1.0 notes.txt)" = notes.cod ] || { echo "code --v1.0 did not report notes.cod"; exit 1; }
    [ "$(head -n 1 notes.c11)" = $'.txt\r' ] || { echo "notes.c11 does not begin with .txt"; exit 1; }
    rm notes.txt
    [ "$("$program" decode notes.c11)" = notes.txt ] || { echo "decode did not report notes.txt"; exit 1; }
    cmp -s notes.txt original.txt || { echo "v1.1 decoding differs from the original"; exit 1; }
    rm notes.txt
    [ "$("$program" decode notes.cod)" = notes.txt ] || { echo "decode did not report notes.txt"; exit 1; }
    cmp -s notes.txt original.txt || { echo "v1.0 decoding differs from the original"; exit 1; }
  ) >"$work/batch.log" 2>&1 || fail "batch round trip: $(cat "$work/batch.log")"
}
