#!/usr/bin/env python3
"""Which pages of a viewer's own data are resident, and whose they are.

Starts the program in an 80x25 pseudo-terminal on the text of words (as
compare.py makes it), types the keys of compare.py's words session but quit,
then, while the program waits for a key and its resident memory is at its
largest, reads /proc/PID/maps and /proc/PID/pagemap: every page of the program's writable data and its
zero-filled data (the anonymous mapping that follows them) that is present,
with the objects of the program (from `nm`, those of --least bytes or more)
that lie on it. Also VmHWM and VmRSS at that moment (equal when nothing
transient raised the peak). It reports; it asserts nothing.

    bench/pages.py --build build
"""
import argparse
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402

PAGE = 4096


def objects(program, least):
    """(offset, size, name) of the program's data objects, by offset."""
    listing = subprocess.run(["nm", "-C", "-S", program], capture_output=True, text=True,
                             check=True).stdout
    found = []
    for line in listing.splitlines():
        parts = line.split(None, 3)
        if len(parts) == 4 and parts[2] in "bBdD" and int(parts[1], 16) >= least:
            found.append((int(parts[0], 16), int(parts[1], 16), parts[3]))
    return sorted(found)


def present_pages(pid, program):
    """Offsets from the program's load address of its data pages present."""
    base, spans, after_program = None, [], False
    with open("/proc/%d/maps" % pid) as f:
        for line in f:
            fields = line.split()
            low, high = (int(x, 16) for x in fields[0].split("-"))
            name = fields[5] if len(fields) > 5 else ""
            if name == program and base is None:
                base = low
            writable = fields[1].startswith("rw")
            if writable and (name == program or (name == "" and after_program)):
                spans.append((low, high))
            after_program = name == program
    pages = []
    with open("/proc/%d/pagemap" % pid, "rb") as f:
        for low, high in spans:
            for address in range(low, high, PAGE):
                f.seek(address // PAGE * 8)
                if struct.unpack("Q", f.read(8))[0] >> 63:
                    pages.append(address - base)
    return pages


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--program", default="vuer-ibm")
    parser.add_argument("--words", help="the text of words (made when missing)")
    parser.add_argument("--least", type=int, default=256, help="the smallest object named")
    args = parser.parse_args()
    program = os.path.realpath(os.path.join(args.build, args.program))
    folder = os.path.join(os.environ.get("VUER_BENCH_DIR", "/tmp"), "vuer-bench")
    words = args.words or os.path.join(folder, "words-200k.txt")
    if not os.path.exists(words):
        os.makedirs(os.path.dirname(words), exist_ok=True)
        compare.make_words(words)
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
    seen = {}

    def look(pid, name):  # called by compare.run when the resident memory grew
        seen["pages"] = present_pages(pid, program)
        seen["memory"] = compare.memory(pid)
        return {}

    compare.smaps_breakdown = look
    keys = compare.words_session("vuer")
    where, name = os.path.split(os.path.abspath(words))
    compare.run([program, name], keys, env, where, 0.03)
    hwm, rss = seen["memory"]
    named = objects(program, args.least)
    print("%s: %d data pages present (%d KiB); VmHWM %d KiB, VmRSS %d KiB"
          % (args.program, len(seen["pages"]), len(seen["pages"]) * PAGE // 1024, hwm, rss))
    for offset in seen["pages"]:
        on = ["%s (%d)" % (n, size) for start, size, n in named
              if start < offset + PAGE and start + size > offset]
        print("  %#8x  %s" % (offset, ", ".join(on)))


if __name__ == "__main__":
    main()
