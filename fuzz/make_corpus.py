#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into corpus/<target>/ beside this script: small
inputs that reach the main paths and the edge cases of each, one file an input."""
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))

# The line reader's first byte chooses where the end is tested (0: before every line).
LINES = {
    "crlf": b"\x00one\r\ntwo\r\nlast without end",
    "lf-kept": b"\x00a\nb\r\nc\nd",
    "cr-after-lf": b"\x00a\n\rb\r\rc\n\n\r\r\n",
    "zero-and-end-mark": b"\x00a\x00b\r\n\x00\x1ahidden\r\n",
    "cr-cr-lf-sparse-tests": b"\x55x\r\r\n\r\r\n\r",
    "long-line": b"\x00" + b"0123456789abcdef" * 40 + b"\r\n\rend\r",
}

NUMBERS = {
    "decimal": b"1.5E3",
    "blanks-inside": b" - 12 345 . 6 D -2#",
    "hex-mark": b"&HFFFF%",
    "octal": b"&O777!rest",
    "integer-mark-too-large": b"32768%",
    "overflow": b"1E999",
    "many-digits": b"123456789012345678901234.5e-3",
    "tiny": b".000001e-320",
    "comma": b"5,1",
}

# The prompt's keys: a byte is a character key, 0 and a byte a scan-code key.
HOME, LEFT, RIGHT, END, INSERT, DELETE = b"\x00\x47", b"\x00\x4b", b"\x00\x4d", b"\x00\x4f", b"\x00\x52", b"\x00\x53"
CTRL_LEFT, CTRL_RIGHT, UP = b"\x00\x73", b"\x00\x74", b"\x00\x48"
PROMPT = {
    "number": b"12\r",
    "refused-then-number": b"1x\r 5 \r",
    "editing": b"2.5" + HOME + INSERT + b"-" + END + LEFT + DELETE + b"e2\r",
    "words-and-tab": b"one two" + CTRL_LEFT + CTRL_LEFT + b"\t" + CTRL_RIGHT + b"\x05\x1b7\r",
    "overflow-then-mark": b"1E99\r7%\r3\r",
    "beeps-and-break": UP + b"\x07" + b"9" * 300 + b"\x03",
}

V10 = {
    "coded-lines": bytes(c + 128 for c in b"Hello") + b"\r\n\r\n" + bytes(c + 128 for c in b"two\nlines"),
    "below-the-offset": bytes(c + 128 for c in b"ok") + b"\r\nplain\r\nnot reached\r\n",
    "empty": b"",
    "end-mark": b"\xc1\x1a\xc2\r\n",
}

V11 = {
    "coded": b".txt\r\n 171\r\n\x81\xa2Z\r\n 0\r\n\r\n 960\r\n\xcc\xd9\xda\x81\xe0\xdd\xea\xdd\r\n",
    "two-codings": b".txt\r\n 6\r\nbc\r\n.md\r\n 2\r\nb\r\n",
    "cut-short": b".txt\r\n 6\r\nbc\r\n 4\r\n",
    "not-c11": b"README\r\nplain text\r\n",
    "count-out-of-range": b".txt\r\n 9999\r\nabc\r\n",
    "type-mark": b".txt\r\n 3%\r\nabc\r\n 99999%\r\nx\r\n",
    "names-itself": b".c11\r\n",
}

# Code then decode: three bytes of generator state, then the text.
ROUND = {
    "text": b"\x12\x34\x56Hi!\r\n\r\nTab\there\r\n",
    "high-codes": b"\x00\x00\x01caf\xe9 na\xefve\r\n\xff\r\n",
    "control-codes": b"\x65\x43\x21\x01\x02\x03\x09\x0b\x0c\x19\r\nok\r\n",
    "lf-lines": b"\x00\x10\x00one\ntwo\nthree\r\n",
    "zero-and-end-mark": b"\x7f\x7f\x7fa\x00b\r\n\x1ac\r\n",
}

KEYS = {
    "typed": b"12\r\nabc\r",
    "arrows": b"\x1b[A\x1b[B\x1b[C\x1b[D\x1bOH\x1bOF",
    "ctrl-and-tilde": b"\x1b[1;5D\x1b[1;5C\x1b[5;5~\x1b[3~\x1b[2~",
    "function-keys": b"\x1bOP\x1bOS\x1b[15~\x1b[24~\x1b[Z",
    "escape-alone": b"\x1b\x1bx\x1b",
    "unknown-and-long": b"\x1b[99~\x1b[123456789012345678A\x1bOx\x00",
    "linux-console": b"\x1b[[A\x1b[[E\x1b[[F\x1b[[1A",
    "utf8": "\u00e9\u263a\u2550x".encode() + b"\xc3(\xe2\x98\xed\xa0\x80\xf0\x9f\x98\x80",
}

# File names: the first byte puts the .c11 input in the work directory (even) or below it (odd).
NAMES = {
    "extension": b"\x00.txt",
    "below": b"\x01.html",
    "parent-slash": b"\x00./../x",
    "parent-backslash": b"\x01.\\..\\..\\x",
    "device": b"\x00lpt1:x",
    "drive": b"\x00c:x",
    "itself": b"\x00.c11",
    "dot": b"\x00.",
    "wildcard": b"\x00.a*b",
    "long-part": b"\x00." + b"n" * 300,
}

# The recovery: the first byte chooses the format (0: as the bytes show, 1: .c11, 2: .cod).
def c11_pair(text, d):
    return b" " + str(len(text) * d).encode() + b"\r\n" + bytes(c + d for c in text) + b"\r\n"

def cod_line(text, offset):
    return bytes(c + offset for c in text) + b"\r\n"

RECOVER_PAIRS = c11_pair(b"Dear friends,", 30) + c11_pair(b"\tthank you", 4) + c11_pair(b"\tItem\t12", 17)
RECOVER = {
    "coded-controls": b"\x00.txt\r\n" + RECOVER_PAIRS + c11_pair(b"\tAnna", 1),
    "line-feeds": b"\x00" + (b".txt\r\n" + RECOVER_PAIRS + c11_pair(b"\ta\r\n", 3)).replace(b"\r\n", b"\n"),
    "cut": b"\x00.txt\r\n" + RECOVER_PAIRS[:-9],
    "appended-over": b"\x00.txt\r\n" + c11_pair(b"old\ttext", 17)[:-4] + b".doc\r\n" + c11_pair(b"new", 9) + b"ext\r\n",
    "padding": b"\x00.txt\r\n" + RECOVER_PAIRS + b"\x1a" * 40,
    "stray": b"\x00.txt\r\n" + RECOVER_PAIRS[:20] + b"\x01\x02junk\x7f" + RECOVER_PAIRS[20:],
    "two-offsets": b"\x00" + cod_line(b"The first coding.", 97) + cod_line(b"the second one", 40),
    "one-word": b"\x02" + cod_line(b"hello", 60),
    "lf-cod": b"\x02" + (cod_line(b"line one", 50) + cod_line(b"line two", 50)).replace(b"\r\n", b"\n"),
    "not-coded": b"\x01just text\r\n",
}

TARGETS = {
    "line_reader": LINES,
    "line_reader_small_buffer": LINES,
    "number_reader": NUMBERS,
    "number_prompt": PROMPT,
    "decode_v10": V10,
    "decode_v11": V11,
    "code_decode": ROUND,
    "stream_keys": KEYS,
    "file_names": NAMES,
    "recover": RECOVER,
}

for target, seeds in TARGETS.items():
    directory = os.path.join(HERE, "corpus", target)
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    for name, data in seeds.items():
        with open(os.path.join(directory, name), "wb") as out:
            out.write(data)
