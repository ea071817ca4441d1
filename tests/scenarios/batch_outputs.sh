#!/usr/bin/env bash
# The batch commands as a careful file tool, with the real executable: an output that exists
# refused unless --append (the menu's bytes) or --force; nothing partial after a failure, a
# break or a kill, and an output appended to put back exactly; '-' as standard input and
# output; names taken as they are, quoted in messages; messages with their causes; the
# warnings; write errors on standard output; a FILE that an earlier FILE writes.
set -euo pipefail
program="$(realpath "$1")"
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cd "$work"
export LC_ALL=C

# run STATUS ARGUMENT...: runs the batch, its streams in out and err, and checks the status.
run() {
  local want="$1" status=0
  shift
  "$program" "$@" >out 2>err </dev/null || status=$?
  [ "$status" -eq "$want" ] || fail "$* gave status $status, expected $want; stderr: $(cat err)"
}
# same FILE BYTES: the file holds exactly these bytes (printf form).
same() { cmp -s "$1" <(printf "$2") || fail "$1 holds $(od -c "$1" | head -n 5)"; }
# no_temporaries: no hidden file was left in the folder.
no_temporaries() { [ -z "$(ls -A | grep '^\.' || true)" ] || fail "temporary files left: $(ls -A)"; }

# --- 1. An output that exists: refused, the next FILE follows, status 1; --append is the
# menu's rule byte for byte (v1.0 code draws nothing random); --force replaces it.
printf 'line one\r\n' >notes.txt
printf 'other\r\n' >other.txt
cp notes.txt original.txt
run 0 code --v1.0 notes.txt
cp notes.cod first.cod
run 1 code --v1.0 notes.txt other.txt
[ "$(cat err)" = "zovavere-coder: notes.cod: exists; --append adds to it, --force replaces it" ] ||
  fail "the refusal said: $(cat err)"
[ "$(cat out)" = "other.cod" ] || fail "after a refusal the next FILE was not coded: $(cat out)"
cmp -s notes.cod first.cod || fail "the refused output changed"
run 1 decode notes.cod
[ "$(cat err)" = "zovavere-coder: notes.txt: exists; --append adds to it, --force replaces it" ] ||
  fail "decoding beside the original said: $(cat err)"
cmp -s notes.txt original.txt || fail "decoding beside the original changed it"

mkdir menu
cp notes.txt padded.txt
printf '\x1a\x1a' >>padded.txt  # end-mark padding, which appending writes over
cp padded.txt menu/notes.txt
cp first.cod menu/notes.cod
(cd menu && printf '4\nnotes.cod\n\n5\n' | ZOVAVERE_HOST=stream "$program" --no-opening >/dev/null)
cp padded.txt appended.txt
cp notes.cod appended.cod
run 0 decode --append appended.cod
cmp -s appended.txt menu/notes.txt || fail "--append did not write what the menu writes"
[ "$(cat out)" = "appended.txt" ] || fail "--append named: $(cat out)"

chmod 640 first.cod
cp first.cod forced.cod
ln forced.cod forced-link.cod
printf 'second\r\n' >forced.txt
run 0 code --v1.0 --force forced.txt
same forced.cod '\xf3\xe5\xe3\xef\xee\xe4\r\n'
[ "$(stat -c %a forced.cod)" = 640 ] || fail "--force lost the replaced file's access rights"
cmp -s forced-link.cod first.cod || fail "--force wrote into the old file rather than replacing it"
no_temporaries
echo "1. an output that exists: refused; --append as the menu; --force replaces whole"

# --- 2. Nothing partial: an uncodable character (no empty .cod), a failure under --force
# (the old file whole) and under --append (put back exactly, end marks and all).
printf 'fine\r\nhigh \xff here\r\n' >high.txt
run 5 code --v1.0 high.txt
[ ! -e high.cod ] || fail "an uncodable character left a .cod file"
cp first.cod high.cod
run 5 code --v1.0 --force high.txt
cmp -s high.cod first.cod || fail "a failure under --force changed the old file"
cp padded.txt high.cod
run 5 code --v1.0 --append high.txt
cmp -s high.cod padded.txt || fail "a failure under --append did not put the file back: $(od -c high.cod | head -n 3)"
no_temporaries
echo "2. a failure: no output, the replaced file whole, the appended file put back"

# A break (SIGINT) and a kill in the middle of a long file: no output at all. The file is a
# pipe that never ends, so that the run is surely in the middle of it.
# The writer holds the pipe open for reading and writing, so that the program finds a writer.
for signal in INT KILL; do
  rm -f endless.cod
  mkfifo endless.txt
  exec {writer}<>endless.txt
  "$program" code --v1.0 endless.txt >out 2>err &
  pid=$!
  for _ in $(seq 20); do printf 'a line of the endless file\r\n%.0s' $(seq 2000) >&"$writer"; done
  kill -"$signal" "$pid"
  { wait "$pid"; } 2>/dev/null || true
  pid=
  exec {writer}>&-
  rm endless.txt
  [ ! -e endless.cod ] || fail "SIG$signal left an output of $(wc -c <endless.cod) bytes"
  no_temporaries
done
cp padded.txt endless.cod
mkfifo endless.txt
exec {writer}<>endless.txt
"$program" code --v1.0 --append endless.txt >out 2>err &
pid=$!
for _ in $(seq 20); do printf 'a line of the endless file\r\n%.0s' $(seq 2000) >&"$writer"; done
kill -INT "$pid"
{ wait "$pid"; } 2>/dev/null || true
pid=
exec {writer}>&-
rm endless.txt
cmp -s endless.cod padded.txt || fail "a break under --append did not put the file back"
echo "2. a break and a kill: no output; a break under --append: the file as it was"

# --- 3. '-' both ways, with --extension, and decode - telling the code from the data.
printf 'Piped line\r\nsecond\r\n' >piped.txt
"$program" code - <piped.txt >piped.c11 2>err || fail "code - failed: $(cat err)"
[ "$(head -c 5 piped.c11)" = $'.txt\r' ] || fail "code - did not record .txt"
"$program" decode - <piped.c11 >back.txt 2>err || fail "decode - of v1.1 failed: $(cat err)"
cmp -s back.txt piped.txt || fail "decode - did not give the text back"
"$program" code --extension=.bas - <piped.txt >piped2.c11
[ "$(head -c 5 piped2.c11)" = $'.bas\r' ] || fail "--extension=.bas was not recorded"
"$program" decode - <piped2.c11 | cmp -s - piped.txt || fail "decode - did not ignore the recorded extension"
"$program" code --v1.0 - <piped.txt | "$program" decode - | cmp -s - piped.txt || fail "v1.0 through pipes"
"$program" code --v1.0 - <piped.txt | "$program" decode --v1.0 - | cmp -s - piped.txt || fail "decode --v1.0 -"
status=0
printf 'plain text\r\n' | "$program" decode - >out 2>err || status=$?
[ "$status" -eq 1 ] && grep -q -- '--v1.1 or --v1.0' err || fail "undecidable data: status $status, $(cat err)"
[ ! -s out ] || fail "undecidable data wrote $(cat out)"
[ "$(ls | grep -c '^-')" -eq 0 ] || fail "'-' made a file named after it: $(ls)"
echo "3. '-': filters both ways, --extension, the code told from the data or refused"

# --- 4. Names are names; 7 (issue 17): a DEL byte reaches the file system as it is.
printf 'a line\r\n' >'Smith, John "J" [x].txt'
run 0 code 'Smith, John "J" [x].txt'
[ -s 'Smith, John "J" [x].c11' ] && [ "$(cat out)" = 'Smith, John "J" [x].c11' ] || fail "the comma name: $(cat out) $(cat err)"
printf 'del\r\n' >$'del\x7f.txt'
printf 'glyph\r\n' >$'del\xe2\x8c\x82.txt'  # the glyph of code 127
run 0 code --v1.0 $'del\x7f.txt'
[ -e $'del\x7f.cod' ] && [ ! -e $'del\xe2\x8c\x82.cod' ] || fail "the DEL name opened another file: $(ls)"
echo "4. a comma, quotes and brackets are part of a name; a DEL byte is a DEL byte"

# --- 5. Messages say why, one line each (8 of issue 17: names quoted).
mkdir adir
run 75 code --v1.0 adir
[ "$(cat err)" = "zovavere-coder: adir: Path/File access error (error 75): Is a directory" ] || fail "adir: $(cat err)"
run 5 code ab
grep -q '^zovavere-coder: ab: Illegal function call (error 5): the name is shorter than four characters' err ||
  fail "a short name: $(cat err)"
printf 'ok\r\n%.0s' $(seq 11) >twelve.txt
printf 'code \xff\r\n' >>twelve.txt
run 5 code --v1.0 twelve.txt
[ "$(cat err)" = "zovavere-coder: twelve.txt: line 12: code 255 cannot be coded by v1.0 code (error 5)" ] ||
  fail "the uncodable character: $(cat err)"
printf 'no extension line\r\n' >plain.c11
run 1 decode plain.c11
[ "$(cat err)" = "zovavere-coder: plain.c11: not a valid v1.1 .c11 file" ] || fail "not a .c11 file: $(cat err)"
printf 'read me\r\n' >README
run 0 code README
grep -q "^zovavere-coder: README: warning: records ADME as its extension, which decoding refuses" err ||
  fail "no warning for README: $(cat err)"
[ -e RE.c11 ] || fail "README was not coded"
run 53 code --v1.0 $'\033[2Jgone\nsecond line.txt'
[ "$(wc -l <err)" -eq 1 ] && ! grep -q $'\033' err || fail "a control byte reached standard error raw: $(od -c err | head)"
grep -qF "zovavere-coder: \$'\\033''[2Jgone'\$'\\n''second line.txt': File not found (error 53)" err ||
  fail "the name was not quoted: $(cat err)"
echo "5. messages: the cause, the line and code, no second ERROR:, the README warning, quoted names"

# --- 6. The LF warning, once per file.
printf 'a\nb\nc\n' >unix.txt
run 0 code --v1.0 unix.txt
[ "$(cat err)" = "zovavere-coder: unix.txt: warning: reads as one line: its lines end in LF alone; see --help" ] ||
  fail "the LF warning: $(cat err)"
echo "6. LF line ends: one warning"

# --- 7. Standard output that cannot be written; 8. -q.
for option in --help --version; do
  status=0
  "$program" "$option" >/dev/full 2>err || status=$?
  [ "$status" -eq 1 ] && grep -q 'write error' err || fail "$option > /dev/full: status $status, $(cat err)"
done
printf 'full\r\n' >full.txt
status=0
"$program" code --v1.0 full.txt >/dev/full 2>err || status=$?
[ "$status" -eq 1 ] && grep -q 'cannot write the names' err && [ -s full.cod ] ||
  fail "a batch on /dev/full: status $status, $(cat err)"
printf 'quiet\r\n' >quiet.txt
run 0 code -q --v1.0 quiet.txt
[ ! -s out ] && [ -s quiet.cod ] || fail "-q named $(cat out)"
echo "7. /dev/full: status 1 with a message; 8. -q leaves the names out"

# --- 6 of issue 17: a FILE that an earlier FILE writes is refused before the first file.
printf '.cod\r\n' >a.c11
printf ' 0\r\n\r\n' >>a.c11
printf '\xf4\r\n' >a.cod
run 1 decode --append a.c11 a.cod
grep -q "^zovavere-coder: a.cod: is the output of a.c11, given before it" err || fail "a.cod was not refused: $(cat err)"
[ "$(cat out)" = "a.cod" ] || fail "a.c11 was not decoded: $(cat out)"
[ ! -e a.txt ] || fail "a.cod was decoded after a.c11 changed it"
no_temporaries
echo "issue 17, 6: a FILE that an earlier FILE of the call writes is refused"

# The same output under other spellings, reached through the folder the call resolved first,
# another spelling of it, a link to it, or a link to the file: still the output of the FILE
# given before it, whether it exists (device and inode) or not yet (its path); the same name
# in another folder is not.
mkdir -p sub
ln -sfn . here
ln -sfn a.cod link.cod
for spelling in ./a.cod sub/../a.cod here/a.cod link.cod "$PWD/a.cod"; do
  run 1 decode --append a.c11 "$spelling"
  grep -q "^zovavere-coder: $spelling: is the output of a.c11, given before it" err ||
    fail "$spelling (existing) was not refused: $(cat err)"
done
rm -f a.cod a.txt
# A file of the same name in another folder is another file.
printf '\xf4\r\n' >sub/a.cod
run 0 decode a.c11 sub/a.cod
[ -e a.cod ] && [ -e sub/a.txt ] || fail "a.c11 and sub/a.cod were not both decoded: $(cat err)"
rm -f a.cod
printf 'text\r\n' >b.txt
for spelling in ./b.c11 sub/../b.c11 here/b.c11 "$PWD/b.c11"; do
  rm -f b.c11
  run 1 code b.txt "$spelling"
  grep -q "^zovavere-coder: $spelling: is the output of b.txt, given before it" err ||
    fail "$spelling (not yet written) was not refused: $(cat err)"
done
rm -rf sub here link.cod b.txt b.c11
no_temporaries
echo "the output of an earlier FILE under other spellings and through links is refused"
