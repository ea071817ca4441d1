#!/usr/bin/env bash
# The recovery commands of the real executable: decode --recover on a clean, a damaged and a
# foreign file with their statuses and outputs, outputs that exist (refused, --append,
# --force), --uncertain=omit, --report, --offset=N and
# auto (refused for one word), inspect and inspect --json with the fields the manual names,
# a missing file (53), a wrong command line (2), and several files giving the first non-zero.
set -euo pipefail
program="$(realpath "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/lib/work_directory.sh"
export LC_ALL=C

# The files, coded by the formats' rules: a .c11 with a tab coded to a CR (difference 4) and
# one to an end mark (17), cut inside its last line; a clean .c11; a .cod under offset 60.
python3 - <<'PY'
lines = ["Dear friends,", "\tthank you for the letter.", "", "\tItem\tCount", "The weather is fine.", "\t\tAnna"]
def c11(lines, ds, ext=b".txt"):
    out = ext + b"\r\n"
    for line, d in zip(lines, ds):
        b = line.encode()
        out += b" " + str(len(b) * d).encode() + b"\r\n" + bytes(c + d for c in b) + b"\r\n"
    return out
open("clean.c11", "wb").write(c11(lines, [30, 40, 50, 60, 70, 80]))
open("damaged.c11", "wb").write(c11(lines, [30, 4, 50, 17, 70, 80])[:-3])
open("foreign.cod", "wb").write(b"".join(bytes(c + 60 for c in l.encode()) + b"\r\n" for l in lines * 3))
open("word.cod", "wb").write(bytes(c + 60 for c in b"hello") + b"\r\n")
open("plain.txt", "wb").write(b"just text\r\n")
PY

run() {  # status wanted, arguments...
  local want="$1"
  shift
  local status=0
  "$program" "$@" >out 2>err </dev/null || status=$?
  [ "$status" -eq "$want" ] || fail "$* gave status $status, expected $want: $(cat err)"
}

run 0 decode --recover clean.c11
[ "$(cat out)" = "clean.txt" ] || fail "decode --recover did not name its output"
printf 'Dear friends,\r\n\tthank you for the letter.\r\n\r\n\tItem\tCount\r\nThe weather is fine.\r\n\t\tAnna\r\n' >expected
cmp -s clean.txt expected || fail "clean.txt is not the text"
grep -qx "zovavere-coder: clean.c11: v1.1 code, 1 coding, 6 lines: 6 certain" err || fail "summary: $(cat err)"

# An output that exists: refused, as the batch refuses it, unless --append or --force.
run 1 decode --recover clean.c11
grep -q "clean.txt.* exists; --append adds to it, --force replaces it" err || fail "existing output: $(cat err)"
cmp -s clean.txt expected || fail "a refused output changed"
run 0 decode --recover --append clean.c11
cat expected expected | cmp -s - clean.txt || fail "--append did not add the text"
run 0 decode --recover --force -q clean.c11
cmp -s clean.txt expected && [ ! -s out ] || fail "--force -q did not replace the output quietly"

run 3 decode --recover --report=report.json damaged.c11
grep -q "1 partial (line 6, 5 of 6 characters)" err || fail "damaged summary: $(cat err)"
{ head -c -3 expected; printf "\r\n"; } | cmp -s - damaged.txt || fail "damaged.txt is not the text up to the cut"
python3 - <<'PY' || fail "the report's JSON"
import json
r = json.loads(open("report.json").read())
assert r["file"] == "damaged.c11" and r["format"] == "c11" and r["line_ends"] == "crlf", r
c = r["codings"][0]
assert c["first_byte"] == 0 and c["extension"] == ".txt" and c["output"] == "damaged.txt" and c["lines"] == 6, c
p = c["partial"][0]
assert p["line"] == 6 and p["best"] == "\t\tAnn" and p["characters"] == 5 and p["of"] == 6, p
assert c["uncertain"] == [] and c["unreadable"] == [], c
PY
run 1 decode --recover --report=report.json clean.c11  # a report file that exists is not replaced

run 0 decode --recover foreign.cod
grep -q "v1.0 code (offset 60)" err || fail "the offset found: $(cat err)"
[ "$(head -n 1 foreign.txt)" = $'Dear friends,\r' ] || fail "foreign.txt is not the text"
rm foreign.txt
run 0 decode --offset=60 foreign.cod
[ "$(head -n 1 foreign.txt)" = $'Dear friends,\r' ] || fail "--offset=60 did not decode under it"
rm foreign.txt
run 0 decode --offset=auto foreign.cod
run 3 decode --offset=auto word.cod
grep -q "not certain" err && grep -q "one word" err || fail "--offset=auto on one word: $(cat err)"
[ ! -e word.txt ] || fail "--offset=auto wrote a file it was not certain of"
run 3 decode --recover --uncertain=omit word.cod
[ ! -s word.txt ] || fail "--uncertain=omit wrote the uncertain word"

run 0 inspect clean.c11
grep -q "coding 1 at byte 0: extension .txt, 6 lines into clean.txt" out || fail "inspect: $(cat out)"
run 3 inspect --json damaged.c11 foreign.cod
python3 -c 'import json,sys; [json.loads(l) for l in open("out")]' || fail "inspect --json is not JSON lines"
grep -q '"offset":60,"offset_margin":' out || fail "inspect --json gave no offset"

run 4 inspect plain.txt
grep -q "plain.txt: not a coded file" err || fail "not a coded file: $(cat err)"
run 53 decode --recover missing.c11
run 53 inspect missing.c11 clean.c11
run 2 decode --offset=200 foreign.cod
run 2 decode --uncertain=maybe --recover clean.c11
run 2 inspect --report=x clean.c11
echo "recovery commands: statuses, outputs, reports and JSON as expected"
