#!/usr/bin/env python3
"""Both viewers and less, side by side, on the same files and the same keys.

Each program runs alone in a fresh pseudo-terminal of 80x25 that this script
drives, in three sessions:

- big: the 1 GiB text file of the benchmarks; start, 200 lines down one at a
  time, 50 pages down, to the end, to the top, quit.
- words: a text of 200,000 lines of words (made here, the same on every run);
  start, 100 lines down, 40 pages down, 100 lines up, to the end, to the top,
  quit. Its per-key figures are the bytes of one page down, one line down and
  one line up.
- pipe: the 1 GiB file through a pipe (cat FILE | program); start, to the
  end, quit. The viewers read the whole pipe before their first page, and
  the keys wait for it; less reads it on its way to the end.
- utf8: the 1 GiB UTF-8 text of the benchmarks (utf8-1g.txt), each viewer
  as it is and with -u; start, to the end, quit. It reports the time to
  the first page (from the start to the last byte of its screen) and of End
  (from the key to the last byte of the last page), and the ratio of -u's
  to the default reading's; less takes no part.

After each key the script reads the terminal until its output has been quiet
for a moment, so that no key is typed ahead of the screen (less skips drawing
when input is already waiting). Per program and session it reports the bytes
written to the terminal, the CPU time of the child (user + sys, from wait4)
and its peak memory, and the ratio of each figure to less's (CPU against
`less -n`, which does not count line numbers through the file on the way to
its end; plain less is shown for reference). The peak is the program's own
VmHWM, read while it waits for each key: ru_maxrss of a child forked from
this script would keep the script's own peak across exec.

Beside the figures it reports what explains them: where the resident memory
is when the program is largest while waiting for a key (its mappings from
/proc/PID/smaps, by kind), and on the text of words what the bytes of one
page down, one line down and one line up are made of (text, cursor moves,
line feeds and reverse index, erasing, scrolling regions, attributes, modes).

With --repeat N each program runs each session N times, in turn with the
others; the CPU time and the peak are the medians of the N runs (the bytes do
not vary), and the memory at the peak is that of the run with the median
peak. Times of a few tens of milliseconds vary by 10 to 20 % from run to run
on a shared machine, and the peak by some 100 KiB (the places where the
shared libraries are mapped differ from run to run, and with them how many
of their pages the kernel maps in around each one touched), so one run is a
sample, five are a figure.

Then, per terminal type (--terms, by default xterm-256color, vt100 and ansi),
each program runs once more on the text of words with TERM set to that type:
start, 50 lines down, 50 lines up, 20 pages down, quit; it reports the mean
bytes of one line down, one line up and one page down, and their ratio to
`less -n`'s on the same type. The bytes do not vary between runs, so this
runs once whatever --repeat says. With --dump FOLDER the bytes of each of
these keys are kept, one file per program, type and key
(TYPE-PROGRAM-KEY-NN.txt, the control bytes spelled out: \E for ESC, \r,
\n and a new line after it, ^X for the others), so that two programs' bytes
for the same key can be read side by side.

Last, bursts (--bursts N, 30 by default; 0 leaves them out): on the text of
words, each program gets N page downs and N line downs one at a time (the
screen settled after each) and all in one write, as key repeat, a paste or
keys typed ahead of a slow link bring them; it reports the bytes each sends.
Then N page downs in one write to a terminal whose other side reads 960
bytes a second (9600 baud): the seconds from the keys' arrival to the last
byte of the final screen, which is how long the screen lags the keys.

With --wrap each program runs under another command, a profiler such as
`perf record` or `valgrind --tool=callgrind`, whose output is the point: the
figures are then the profiler's. In the command, {program} and {session} are
replaced by the program's label without spaces (vuer-ibm, less-n, ...) and the
session's name.

--only takes a comma-separated list of those labels and leaves the other
programs out (the ratios need less and less -n).

    bench/compare.py [--build build] [--file PATH] [--words PATH] [--utf8-file PATH]
                     [--quiet-ms 30]
                     [--repeat N] [--log FOLDER] [--wrap COMMAND] [--only LABELS]
                     [--sessions NAMES] [--terms TYPES] [--bursts N]

The big file defaults to the one the benchmark program makes
($VUER_BENCH_DIR or /tmp, then vuer-bench/text-1g.txt); when it is missing
the benchmark program is run once with no benchmark selected to make it. The
text of words goes beside it (words-200k.txt), and the UTF-8 text
(utf8-1g.txt) is made the same way. Relative paths are taken from
the folder the script is started in. Nothing here is part of the test suite.
"""

import argparse
import fcntl
import os
import pty
import random
import select
import shutil
import signal
import struct
import subprocess
import sys
import termios
import time

COLUMNS, ROWS = 80, 25

ENTER, SPACE, HOME, UP = b"\r", b" ", b"\x1b[H", b"\x1b[A"


def own_keys(kind):
    """(end, top, line up, quit) in each program's own keys."""
    if kind == "less":
        return b"G", b"g", b"k", b"q"
    return b"E", HOME, UP, b"q"


def big_session(kind):
    """The session on the 1 GiB file, as (what the key is, key) pairs."""
    end, top, _, quit_ = own_keys(kind)
    return ([("down", ENTER)] * 200 + [("page", SPACE)] * 50
            + [("end", end), ("top", top), ("quit", quit_)])


def pipe_session(kind):
    """The session on the 1 GiB file through a pipe: to the end, quit."""
    end, _, _, quit_ = own_keys(kind)
    return [("end", end), ("quit", quit_)]


def words_session(kind):
    """The session on the text of words."""
    end, top, up, quit_ = own_keys(kind)
    return ([("down", ENTER)] * 100 + [("page", SPACE)] * 40 + [("up", up)] * 100
            + [("end", end), ("top", top), ("quit", quit_)])


def terms_session(kind):
    """The session of the per-terminal-type figures, on the text of words."""
    _, _, up, quit_ = own_keys(kind)
    return ([("down", ENTER)] * 50 + [("up", up)] * 50 + [("page", SPACE)] * 20
            + [("quit", quit_)])


WORDS_LINES = 200000

# The search session's file: the first 400 MB of the big file.
SEARCH_BYTES = 400 * 1000 * 1000


def make_words(path):
    """A text of words: lines of 30 to 76 characters of lower-case words with
    now and then a capital and a full stop, and an empty line between
    paragraphs of 3 to 12 lines. Seeded, so every run makes the same file."""
    rng = random.Random(13)
    letters = "etaoinshrdlucmfwypvbgkjqxz"
    weights = [26 - i for i in range(len(letters))]
    vocabulary = ["".join(rng.choices(letters, weights, k=rng.randint(1, 10)))
                  for _ in range(3000)]
    lines = []
    paragraph = 0
    while len(lines) < WORDS_LINES:
        if paragraph == 0:
            if lines:
                lines.append("")
            paragraph = rng.randint(3, 12)
        width = rng.randint(30, 76)
        line = ""
        while True:
            word = rng.choice(vocabulary)
            if rng.random() < 0.08:
                word = word.capitalize()
            if rng.random() < 0.07:
                word += "."
            if len(line) + 1 + len(word) > width:
                break
            line = word if not line else line + " " + word
        lines.append(line)
        paragraph -= 1
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".part", "w") as f:
        f.write("\n".join(lines[:WORDS_LINES]) + "\n")
    os.replace(path + ".part", path)


def state(pid):
    """The process's state letter (R, S, T, ...), or None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def running(pid):
    """Whether the process is on a processor or waiting for the disk, rather
    than asleep (waiting for a key)."""
    return state(pid) in ("R", "D")


def memory(pid):
    """(VmHWM, VmRSS) of the process in KiB, zeros when they cannot be read."""
    hwm = rss = 0
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    hwm = int(line.split()[1])
                elif line.startswith("VmRSS:"):
                    rss = int(line.split()[1])
    except OSError:
        pass
    return hwm, rss


MEMORY_KINDS = ("program", "libc", "ld.so", "terminfo", "other libs", "locale",
                "heap", "stack", "data+bss", "other")


def memory_kind(name, program):
    """The kind of a mapping, from its name in smaps ("" for anonymous)."""
    base = os.path.basename(name)
    if name == program:
        return "program"
    if base.startswith("libc.so"):
        return "libc"
    if base.startswith("ld-linux"):
        return "ld.so"
    if base.startswith(("libtinfo", "libncurses")):
        return "terminfo"
    if name.startswith("/usr/lib/locale/") or "gconv" in name:
        return "locale"
    if ".so" in base:
        return "other libs"
    if name == "[heap]":
        return "heap"
    if name == "[stack]":
        return "stack"
    if name == "":
        return "data+bss"  # the zero-filled data of the program and the libraries
    return "other"


def smaps_breakdown(pid, program):
    """Resident KiB of the process by kind of mapping, and "anonymous": the
    pages backed by no file (heap, stack, zero-filled data, the libraries'
    data once written), the memory that is the process's own."""
    kinds = dict.fromkeys(MEMORY_KINDS + ("anonymous",), 0)
    name = ""
    try:
        with open("/proc/%d/smaps" % pid) as f:
            for line in f:
                fields = line.split()
                if "-" in fields[0] and not fields[0].endswith(":"):
                    name = fields[5] if len(fields) > 5 else ""
                elif fields[0] == "Rss:":
                    kinds[memory_kind(name, program)] += int(fields[1])
                elif fields[0] == "Anonymous:":
                    kinds["anonymous"] += int(fields[1])
    except (OSError, IndexError):
        pass
    return kinds


def settle(master, pid, quiet, log, limit=300.0):
    """Reads what the program writes until it has written nothing for `quiet`
    seconds and is not busy (a long command may compute in silence); bounded
    by `limit` in all. Returns (the bytes read, whether the output has
    ended)."""
    data = bytearray()
    started = time.monotonic()
    while time.monotonic() - started < limit:
        ready, _, _ = select.select([master], [], [], quiet)
        if not ready:
            if running(pid):
                continue
            return bytes(data), False
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the program has closed the terminal
            return bytes(data), True
        if not chunk:
            return bytes(data), True
        data += chunk
        if log is not None:
            log.write(chunk)
    return bytes(data), False


def settle_until(master, pid, quiet, log, got, ended, text):
    """Settles again and again until the output (got so far) holds text or
    has ended."""
    written = 0
    while text and text not in got and not ended:
        more, ended = settle(master, pid, quiet, log)
        got += more
        written += len(more)
    return written, ended


def writer_done(pid):
    """Whether the children of the process (the cat writing its pipe) have
    all ended."""
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            children = [int(child) for child in f.read().split()]
    except OSError:
        return True
    return all(state(child) in (None, "Z") for child in children)


def fork_in_pty(cwd, become):
    """Forks a child in a fresh pseudo-terminal of COLUMNS x ROWS, in the
    folder cwd, where become() makes it the program (it ends in an exec).
    Returns the child's pid and the terminal's other side."""
    pid, master = pty.fork()
    if pid == 0:
        try:
            os.chdir(cwd)
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
            become()
        finally:
            os._exit(127)
    return pid, master


def run(argv, keys, env, cwd, quiet, log=None, piped=None, read_first=False, until=None):
    """Runs the program in a fresh pty and types the keys. With piped, its
    standard input is that file through cat and a pipe; with read_first,
    the keys wait until cat has written all of it and the program has
    settled (a viewer reads the whole pipe before its first page); until
    maps what a key is to the text to wait for after it (less reads a pipe
    on its way to the end with pauses, in which it looks settled)."""
    def become():
        if piped:
            reader, writer = os.pipe()
            if os.fork() == 0:
                os.dup2(writer, 1)
                os.execvp("cat", ["cat", piped])
            os.dup2(reader, 0)
            os.close(reader)
            os.close(writer)
        os.execvpe(argv[0], argv, env)

    pid, master = fork_in_pty(cwd, become)
    written = 0
    ended = False
    peak = 0
    largest, at_largest = 0, {}  # the resident memory while waiting, at its largest
    per_key = {}  # what the key is: the bytes written after each one
    try:
        got, ended = settle(master, pid, quiet, log)
        written += len(got)
        while read_first and not ended and not writer_done(pid):
            got, ended = settle(master, pid, quiet, log)
            written += len(got)
        if read_first and not ended:
            got, ended = settle(master, pid, quiet, log)
            written += len(got)
        for what, key in keys:
            if ended:
                break
            hwm, rss = memory(pid)
            peak = max(peak, hwm)
            if rss > largest:
                largest, at_largest = rss, smaps_breakdown(pid, os.path.realpath(argv[0]))
            os.write(master, key)
            got, ended = settle(master, pid, quiet, log)
            written += len(got)
            more, ended = settle_until(master, pid, quiet, log, got, ended,
                                       (until or {}).get(what))
            written += more
            per_key.setdefault(what, []).append(got)
        if not ended:  # after quit: the rest, up to the end of the output
            got, ended = settle(master, pid, 2.0, log, limit=10.0)
            written += len(got)
    finally:
        if not ended:
            os.kill(pid, signal.SIGKILL)
        _, status, usage = os.wait4(pid, 0)
        os.close(master)
    return {
        "bytes": written,
        "per_key": per_key,
        "user": usage.ru_utime,
        "sys": usage.ru_stime,
        "peak": peak,               # KiB, read while the program waited for each key
        "memory": at_largest,       # KiB by kind of mapping, when VmRSS was largest
        "maxrss": usage.ru_maxrss,  # KiB; includes the forking Python's own peak
        "status": os.waitstatus_to_exitcode(status),
        "clean": ended,
    }


def run_search(argv, env, cwd, quiet, text, not_found):
    """Starts the program on its file, waits for its first page, types / and
    the text, then Enter, and reads until the output holds not_found (the
    program's word that the text is absent). Returns the seconds from Enter
    to the last byte of that answer, and the CPU (user + sys) of the whole
    run, which is nearly all the search's."""
    pid, master = fork_in_pty(cwd, lambda: os.execvpe(argv[0], argv, env))
    seconds = float("nan")
    try:
        settle(master, pid, quiet, None)
        os.write(master, b"/" + text)
        settle(master, pid, quiet, None)
        got = bytearray()
        started = time.monotonic()
        os.write(master, b"\r")
        while not_found not in got:
            ready, _, _ = select.select([master], [], [], 120.0)
            if not ready:
                break
            chunk = os.read(master, 65536)
            if not chunk:
                break
            got += chunk
            seconds = time.monotonic() - started
        settle(master, pid, quiet, None)
        os.write(master, b"q")
        settle(master, pid, quiet, None)
        if not_found == b"Pattern not found":  # less asks for Enter, then quits
            os.write(master, b"\rq")
            settle(master, pid, quiet, None)
    finally:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        _, _, usage = os.wait4(pid, 0)
        os.close(master)
    return seconds, usage.ru_utime + usage.ru_stime


def run_grep(text, path):
    """grep -F -i -c on the file: (seconds, CPU)."""
    started = time.monotonic()
    child = subprocess.Popen(["grep", "-F", "-i", "-c", text.decode(), path],
                             stdout=subprocess.DEVNULL)
    _, _, usage = os.wait4(child.pid, 0)
    return time.monotonic() - started, usage.ru_utime + usage.ru_stime


def report_search(path, text, results):
    print()
    print("search for %r, absent, in %s (%d bytes, read once before: in the page cache);"
          % (text.decode(), path, os.path.getsize(path)))
    print("seconds from Enter to the answer (grep: its whole run), medians, and the ratios")
    print("%-10s %10s %10s %12s %12s" % ("program", "seconds", "cpu s", "/ less -n", "/ grep"))
    less_n = results.get("less -n", (float("nan"), 0))[0]
    grep = results.get("grep", (float("nan"), 0))[0]
    for label, (seconds, cpu) in results.items():
        print("%-10s %10.3f %10.3f %12.4f %12.2f" % (label, seconds, cpu,
                                                     ratio(seconds, less_n), ratio(seconds, grep)))


def settle_timed(master, pid, quiet):
    """As settle, and also when the last byte came (time.monotonic())."""
    data = bytearray()
    last = time.monotonic()
    while True:
        ready, _, _ = select.select([master], [], [], quiet)
        if not ready:
            if running(pid):
                continue
            return bytes(data), False, last
        try:
            chunk = os.read(master, 65536)
        except OSError:
            return bytes(data), True, last
        if not chunk:
            return bytes(data), True, last
        last = time.monotonic()
        data += chunk


def run_timed(argv, env, cwd, quiet):
    """Starts the program on its file, then End, then quit: the seconds from
    the start to the last byte of the first page and from the key to the
    last byte of the last page, the bytes of each, and the CPU of the run."""
    started = time.monotonic()
    pid, master = fork_in_pty(cwd, lambda: os.execvpe(argv[0], argv, env))
    ended = False
    result = {}
    try:
        got, ended, last = settle_timed(master, pid, quiet)
        result["first"], result["first bytes"] = last - started, len(got)
        if not ended:
            sent = time.monotonic()
            os.write(master, b"E")
            got, ended, last = settle_timed(master, pid, quiet)
            result["end"], result["end bytes"] = last - sent, len(got)
        if not ended:
            os.write(master, b"q")
            settle(master, pid, 2.0, None, limit=10.0)
            ended = True
    finally:
        if not ended:
            os.kill(pid, signal.SIGKILL)
        _, status, usage = os.wait4(pid, 0)
        os.close(master)
    result["cpu"] = usage.ru_utime + usage.ru_stime
    result["status"] = os.waitstatus_to_exitcode(status)
    return result


def report_timed(path, runs):
    """The utf8 session: medians of the runs of each program and reading, and
    the ratio of -u's figures to those of the default reading."""
    print()
    print("session utf8: %s (%d bytes); keys: start, end, quit; medians of %d run%s"
          % (path, os.path.getsize(path), len(next(iter(runs.values()))),
             "" if len(next(iter(runs.values()))) == 1 else "s"))
    header = "%-14s %12s %10s %10s %11s %9s %7s" % (
        "program", "first page ms", "end ms", "cpu s", "first bytes", "end bytes", "status")
    print(header)
    print("-" * len(header))
    medians = {}
    for label, results in runs.items():
        figures = {key: sorted(r.get(key, float("nan")) for r in results)[(len(results) - 1) // 2]
                   for key in ("first", "end", "cpu")}
        medians[label] = figures
        r = results[0]
        print("%-14s %12.2f %10.2f %10.3f %11d %9d %7s" % (
            label, figures["first"] * 1000, figures["end"] * 1000, figures["cpu"],
            r.get("first bytes", 0), r.get("end bytes", 0), r["status"]))
        default = medians.get(label[:-len(" -u")]) if label.endswith(" -u") else None
        if default:
            print("%-14s %12.2f %10.2f %10.2f" % (
                "  / default", ratio(figures["first"], default["first"]),
                ratio(figures["end"], default["end"]), ratio(figures["cpu"], default["cpu"])))


# A slow link: the terminal's side reads this many bytes a second (9600 baud,
# ten bits a byte), in pieces of a tenth of a second.
SLOW_BYTES_PER_SECOND = 960


def run_burst(argv, env, cwd, key, count, quiet, how):
    """Starts the program on its file, waits for its first screen, then sends
    count keys: in one write ("burst"), one at a time with the screen settled
    after each ("single"), or in one write to a terminal read at 9600 baud
    ("slow"). Returns the bytes written after the first screen and, for
    "slow", the seconds from the keys' arrival to the last byte of the final
    screen."""
    pid, master = fork_in_pty(cwd, lambda: os.execvpe(argv[0], argv, env))
    written, seconds = 0, 0.0
    try:
        settle(master, pid, quiet, None)
        if how == "single":
            for _ in range(count):
                os.write(master, key)
                written += len(settle(master, pid, quiet, None)[0])
        elif how == "burst":
            os.write(master, key * count)
            written = len(settle(master, pid, quiet, None)[0])
        else:
            os.write(master, key * count)
            started = last = time.monotonic()
            piece = SLOW_BYTES_PER_SECOND // 10
            while True:
                ready, _, _ = select.select([master], [], [], 0.5)
                if not ready:
                    break
                chunk = os.read(master, piece)
                if not chunk:
                    break
                written += len(chunk)
                last = time.monotonic()
                time.sleep(len(chunk) / SLOW_BYTES_PER_SECOND)
            seconds = last - started
    finally:
        os.kill(pid, signal.SIGKILL)
        os.wait4(pid, 0)
        os.close(master)
    return written, seconds


def report_bursts(count, results):
    print()
    print("bursts of %d keys, TERM=xterm-256color, on the text of words: bytes sent after the"
          % count)
    print("first screen, one key at a time and all in one write, and the seconds from a burst")
    print("of page downs to its final screen on a terminal read at 9600 baud")
    print("%-10s %12s %12s %12s %12s %14s" % ("program", "page single", "page burst",
                                             "down single", "down burst", "9600 baud (s)"))
    for label, figures in results.items():
        print("%-10s %12d %12d %12d %12d %14.2f" % (
            label, figures[("page", "single")][0], figures[("page", "burst")][0],
            figures[("down", "single")][0], figures[("down", "burst")][0],
            figures[("page", "slow")][1]))


def mean(values):
    return sum(values) / len(values) if values else float("nan")


def mean_bytes(outputs):
    """The mean length of the outputs of one kind of key."""
    return mean([len(out) for out in outputs])


def median_run(runs, key):
    """Of several runs of the same program and session, the one whose figure
    is the median (the lower middle one of an even number)."""
    ordered = sorted(runs, key=key)
    return ordered[(len(ordered) - 1) // 2]


def aggregate(runs):
    """One result from the runs of a program: the bytes of the first run (they
    do not vary), the CPU times of the run with the median CPU time, the peak
    and the memory by kind of the run with the median peak."""
    result = dict(runs[0])
    by_cpu = median_run(runs, lambda r: r["user"] + r["sys"])
    result["user"], result["sys"] = by_cpu["user"], by_cpu["sys"]
    by_peak = median_run(runs, lambda r: r["peak"])
    result["peak"], result["memory"] = by_peak["peak"], by_peak["memory"]
    result["runs"] = len(runs)
    result["varied"] = any(r["bytes"] != runs[0]["bytes"] for r in runs)
    return result


MAKEUP = ("text", "moves", "line feeds", "erase", "region", "attributes", "modes", "other")


def makeup(data):
    """The bytes of a terminal's output by what they do: text (printable
    characters and UTF-8); cursor moves (addressing, column address, carriage
    return, relative moves); line feeds and reverse index (each scrolls at
    the edge of the scrolling region, else moves a row); erasing (to the end
    of the line or screen); scrolling regions; attributes (SGR and the
    character set choice of sgr0); modes (private modes such as the cursor's
    visibility, the keypad); other."""
    kinds = dict.fromkeys(MAKEUP, 0)
    i, n = 0, len(data)
    while i < n:
        b = data[i]
        start = i
        if b == 0x1B and i + 1 < n:
            following = data[i + 1]
            if following == ord("["):
                j = i + 2
                private = j < n and data[j] in b"?<=>"
                while j < n and 0x30 <= data[j] <= 0x3F:
                    j += 1
                while j < n and 0x20 <= data[j] <= 0x2F:
                    j += 1
                final = chr(data[j]) if j < n else ""
                i = j + 1
                if private or final in "hlt":
                    kind = "modes"
                elif final in "HfGABCDde`":
                    kind = "moves"
                elif final in "JKX":
                    kind = "erase"
                elif final == "r":
                    kind = "region"
                elif final == "m":
                    kind = "attributes"
                else:
                    kind = "other"
            elif following in b"()":
                i += 3
                kind = "attributes"
            elif following in b"MDE":
                i += 2
                kind = "line feeds"
            elif following in b"=>":
                i += 2
                kind = "modes"
            elif following in b"78":
                i += 2
                kind = "moves"
            else:
                i += 2
                kind = "other"
        elif b == 0x0D or b == 0x08:
            i += 1
            kind = "moves"
        elif b == 0x0A:
            i += 1
            kind = "line feeds"
        elif b < 0x20 or b == 0x7F:
            i += 1
            kind = "other"
        else:
            i += 1
            kind = "text"
        kinds[kind] += min(i, n) - start
    return kinds


def ratio(mine, theirs):
    return mine / theirs if theirs else float("nan")


def report(title, results, per_key):
    """One table per session: the whole-session figures, then the mean bytes
    per key of each kind in per_key, each with its ratio to less's (CPU to
    less -n's)."""
    print()
    print(title)
    missing = {"bytes": 0, "user": 0, "sys": 0, "peak": 0, "per_key": {}}  # left out: no ratios
    less, less_n = results.get("less", missing), results.get("less -n", missing)
    header = "%-10s %8s %7s %8s %8s %8s %8s %10s" % (
        "program", "bytes", "status", "user s", "sys s", "cpu s", "peak KiB", "")
    for what in per_key:
        header += " %12s" % ("B/" + what)
    print(header)
    print("-" * len(header))
    for label, r in results.items():
        cpu = r["user"] + r["sys"]
        line = "%-10s %8d %7s %8.3f %8.3f %8.3f %8d %10s" % (
            label, r["bytes"], r["status"] if r["clean"] else "killed",
            r["user"], r["sys"], cpu, r["peak"], "")
        for what in per_key:
            line += " %12.1f" % mean_bytes(r["per_key"].get(what, []))
        if r.get("varied"):
            line += "  (bytes varied between runs)"
        print(line)
        if label in ("less", "less -n"):
            continue
        line = "%-10s %8.2f %7s %8s %8s %8.2f %8.2f %10s" % (
            "  / less", ratio(r["bytes"], less["bytes"]), "", "", "",
            ratio(cpu, less_n["user"] + less_n["sys"]), ratio(r["peak"], less["peak"]),
            "(cpu: -n)")
        for what in per_key:
            line += " %12.2f" % ratio(mean_bytes(r["per_key"].get(what, [])),
                                      mean_bytes(less["per_key"].get(what, [])))
        print(line)

    print()
    print("resident KiB by kind of mapping, when the program was largest waiting for a key")
    header = "%-10s" % "program" + "".join(" %9s" % kind for kind in MEMORY_KINDS) + " %9s %9s" % (
        "total", "anonymous")
    print(header)
    print("-" * len(header))
    for label, r in results.items():
        kinds = r["memory"]
        total = sum(kinds.get(kind, 0) for kind in MEMORY_KINDS)
        print("%-10s" % label + "".join(" %9d" % kinds.get(kind, 0) for kind in MEMORY_KINDS)
              + " %9d %9d" % (total, kinds.get("anonymous", 0)))


def report_makeup(results, per_key):
    """What the bytes of each kind of key are, per program: the mean bytes
    of one key, by what they do."""
    print()
    print("the bytes of one key, by what they do (means)")
    header = "%-10s %-6s %8s" % ("program", "key", "bytes") + "".join(" %10s" % kind for kind in MAKEUP)
    print(header)
    print("-" * len(header))
    for label, r in results.items():
        for what in per_key:
            outputs = r["per_key"].get(what, [])
            if not outputs:
                continue
            sums = dict.fromkeys(MAKEUP, 0)
            for out in outputs:
                for kind, count in makeup(out).items():
                    sums[kind] += count
            print("%-10s %-6s %8.1f" % (label, what, mean_bytes(outputs))
                  + "".join(" %10.1f" % (sums[kind] / len(outputs)) for kind in MAKEUP))


def report_terms(by_term):
    """The mean bytes of one line down, line up and page down per terminal
    type, each with its ratio to less -n's on that type."""
    print()
    print("bytes of one key per terminal type (means), and the ratio to less -n's")
    keys = ("down", "up", "page")
    header = "%-16s %-10s" % ("TERM", "program") + "".join(" %9s" % ("B/" + k) for k in keys) \
        + "".join(" %9s" % ("/" + k) for k in keys)
    print(header)
    print("-" * len(header))
    for term, results in by_term.items():
        less_n = results.get("less -n")
        for label, r in results.items():
            line = "%-16s %-10s" % (term, label)
            means = [mean_bytes(r["per_key"].get(k, [])) for k in keys]
            line += "".join(" %9.1f" % m for m in means)
            if less_n is not None and label != "less -n":
                line += "".join(" %9.2f" % ratio(m, mean_bytes(less_n["per_key"].get(k, [])))
                                for k, m in zip(keys, means))
            if not r["clean"]:
                line += "  (killed)"
            print(line)


def spelled(data):
    """The bytes as text, each control byte spelled out: \\E, \\r, \\n (and a
    new line after it, so that a screen's rows stand one a line), ^X."""
    names = {0x1B: "\\E", 0x0D: "\\r", 0x0A: "\\n\n"}
    return "".join(names.get(b, "^" + chr(b ^ 0x40)) if b < 0x20 or b == 0x7F else chr(b)
                   for b in data)


def dump_keys(folder, by_term):
    """Writes the bytes of every key of the per-type runs into folder, one
    file each: TYPE-PROGRAM-KEY-NN.txt, spelled out."""
    os.makedirs(folder, exist_ok=True)
    for term, results in by_term.items():
        for label, result in results.items():
            for what, outputs in result["per_key"].items():
                for n, data in enumerate(outputs):
                    name = "%s-%s-%s-%02d.txt" % (term, label.replace(" ", ""), what, n)
                    with open(os.path.join(folder, name), "w", encoding="latin-1") as f:
                        f.write(spelled(data))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    top = os.path.dirname(here)
    base = os.environ.get("VUER_BENCH_DIR") or "/tmp"
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(top, "build"), help="the build folder")
    parser.add_argument("--file", default=os.path.join(base, "vuer-bench", "text-1g.txt"))
    parser.add_argument("--words", default=os.path.join(base, "vuer-bench", "words-200k.txt"),
                        help="the text of words (made when missing)")
    parser.add_argument("--utf8-file", default=os.path.join(base, "vuer-bench", "utf8-1g.txt"),
                        help="the UTF-8 text of the utf8 session")
    parser.add_argument("--quiet-ms", type=float, default=30.0,
                        help="silence that counts as settled after a key")
    parser.add_argument("--repeat", type=int, default=1, metavar="N",
                        help="run each program N times per session; CPU and peak are medians")
    parser.add_argument("--log", metavar="FOLDER",
                        help="keep what each program wrote, one file each (of the first run)")
    parser.add_argument("--dump", metavar="FOLDER",
                        help="keep the bytes of each key of the per-type runs, one file each")
    parser.add_argument("--wrap", metavar="COMMAND",
                        help="run each program under COMMAND ({program} and {session} replaced)")
    parser.add_argument("--only", metavar="LABELS",
                        help="only these programs (vuer-ibm,vuer-z100,less,less-n)")
    parser.add_argument("--sessions", metavar="NAMES", default="big,words,pipe,utf8",
                        help="the sessions to run (empty: only the per-type bytes)")
    parser.add_argument("--terms", metavar="TYPES", default="xterm-256color,vt100,ansi",
                        help="terminal types of the per-type bytes of a key (empty: none)")
    parser.add_argument("--bursts", type=int, default=30, metavar="N",
                        help="keys in a burst of page downs and of line downs (0: none)")
    parser.add_argument("--search-file", metavar="PATH",
                        default=os.path.join(base, "vuer-bench", "text-400m.txt"),
                        help="the file of the search session (made from the first 400 MB"
                             " of the big file when missing)")
    parser.add_argument("--search-text", default="zzzq",
                        help="the text the search session looks for (absent from the file)")
    parser.add_argument("--search-option", action="append", default=[], metavar="OPTION",
                        help="an option the viewers take in the search session (-u: the "
                             "UTF-8 reading); may be given more than once")
    args = parser.parse_args()
    # Each program runs in the folder of its file, so every path given on the
    # command line is made absolute from where the script was started.
    build = os.path.abspath(args.build)
    big = os.path.abspath(args.file)
    words = os.path.abspath(args.words)
    utf8 = os.path.abspath(args.utf8_file)
    log_folder = os.path.abspath(args.log) if args.log else None

    chosen = args.sessions.split(",")
    if ((not os.path.exists(big) and ("big" in chosen or "pipe" in chosen))
            or (not os.path.exists(utf8) and "utf8" in chosen)):
        bench = os.path.join(build, "bench", "vuer_bench")
        subprocess.run([bench, "--benchmark_filter=^$"], check=True)
    if not os.path.exists(words):
        make_words(words)
    searched = os.path.abspath(args.search_file)
    if "search" in chosen and not os.path.exists(searched):
        with open(big, "rb") as source, open(searched + ".part", "wb") as target:
            left = SEARCH_BYTES
            while left > 0:
                chunk = source.read(min(left, 1 << 20))
                if not chunk:
                    break
                target.write(chunk)
                left -= len(chunk)
        os.replace(searched + ".part", searched)

    env = {k: v for k, v in os.environ.items()
           if k not in ("LESS", "LESSOPEN", "LESSCLOSE", "LINES", "COLUMNS")}
    env.update({"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                "LESSHISTFILE": "-"})  # no history file written

    programs = []
    for program in ("vuer-ibm", "vuer-z100"):
        path = os.path.join(build, program)
        if os.access(path, os.X_OK):
            programs.append((program, [path], program))
        else:
            print("%s: not built, left out" % path)
    less = shutil.which("less")
    if less is None:
        sys.exit("less is not installed (.ci/deps installs it)")
    programs.append(("less", [less], "less"))
    # less without its line numbers, which it otherwise counts through the
    # whole file on the way to the end: the CPU figures are compared with it.
    programs.append(("less -n", [less, "-n"], "less"))

    if args.only:
        wanted = args.only.split(",")
        programs = [p for p in programs if p[0].replace(" ", "") in wanted]
    print("%dx%d pty, TERM=xterm-256color; settle %g ms; %d cores; %d run%s of each program"
          % (COLUMNS, ROWS, args.quiet_ms, os.cpu_count(), args.repeat,
             "" if args.repeat == 1 else "s"))
    sessions = [
        ("big", big, big_session, ("down", "page")),
        ("words", words, words_session, ("page", "down", "up")),
        ("pipe", big, pipe_session, ()),
    ]
    sessions = [session for session in sessions if session[0] in chosen]
    for session, path, keys_of, per_key in sessions:
        folder, name = os.path.split(path)
        runs = {label: [] for label, _, _ in programs}
        for repetition in range(max(1, args.repeat)):
            for label, argv, kind in programs:
                log = None
                if log_folder and repetition == 0:
                    os.makedirs(log_folder, exist_ok=True)
                    log = open(os.path.join(log_folder, "%s-%s.out" % (
                        session, label.replace(" ", ""))), "wb")
                wrapper = []
                if args.wrap:
                    wrapper = [word.replace("{program}", label.replace(" ", ""))
                               .replace("{session}", session) for word in args.wrap.split()]
                try:
                    if session == "pipe":
                        runs[label].append(run(
                            wrapper + argv, keys_of(kind), env, folder, args.quiet_ms / 1000.0,
                            log, piped=path, read_first=kind != "less",
                            until={"end": b"(END)"} if kind == "less" else None))
                    else:
                        runs[label].append(run(wrapper + argv + [name], keys_of(kind), env,
                                               folder, args.quiet_ms / 1000.0, log))
                finally:
                    if log is not None:
                        log.close()
        results = {label: aggregate(runs[label]) for label in runs}
        keys = keys_of("vuer")
        counts = {}
        for what, _ in keys:
            counts[what] = counts.get(what, 0) + 1
        report("session %s: %s (%d bytes); keys: start, %s" % (
            session, path, os.path.getsize(path),
            ", ".join("%d x %s" % (n, what) if n > 1 else what for what, n in counts.items())),
            results, per_key)
        if session == "words":
            report_makeup(results, per_key)
    if "search" in chosen:
        # Read once first, so that every program finds it in the page cache.
        with open(searched, "rb") as f:
            while f.read(1 << 20):
                pass
        text = args.search_text.encode()
        folder, name = os.path.split(searched)
        times = {label: [] for label, _, kind in programs if label != "less"}
        times["grep"] = []
        for _ in range(max(1, args.repeat)):
            for label, argv, kind in programs:
                if label == "less":
                    continue  # less -n stands for it: the same search
                not_found = b"Pattern not found" if kind == "less" else b"Not Found"
                options = args.search_option if kind != "less" else []
                times[label].append(run_search(argv + options + [name], env, folder,
                                               args.quiet_ms / 1000.0, text, not_found))
            times["grep"].append(run_grep(text, searched))
        report_search(searched, text, {label: median_run(runs, lambda r: r[0])
                                       for label, runs in times.items()})


    if "utf8" in chosen:
        folder, name = os.path.split(utf8)
        viewers = [(label, argv) for label, argv, kind in programs if kind != "less"]
        timed = {}
        for label, argv in viewers:
            timed[label] = []
            timed[label + " -u"] = []
        for _ in range(max(1, args.repeat)):
            for label, argv in viewers:
                timed[label].append(run_timed(argv + [name], env, folder, args.quiet_ms / 1000.0))
                timed[label + " -u"].append(run_timed(argv + ["-u", name], env, folder,
                                                      args.quiet_ms / 1000.0))
        report_timed(utf8, timed)
    by_term = {}
    folder, name = os.path.split(words)
    for term in [t for t in args.terms.split(",") if t]:
        term_env = dict(env, TERM=term)
        by_term[term] = {label: run(argv + [name], terms_session(kind), term_env, folder,
                                    args.quiet_ms / 1000.0)
                         for label, argv, kind in programs if label != "less"}
    if by_term:
        report_terms(by_term)
        if args.dump:
            dump_keys(os.path.abspath(args.dump), by_term)
    if args.bursts > 0:
        bursts = {}
        for label, argv, kind in programs:
            if label == "less":
                continue  # less -n stands for it: the same drawing
            bursts[label] = {
                (what, how): run_burst(argv + [name], env, folder, key, args.bursts,
                                       args.quiet_ms / 1000.0, how)
                for what, key in (("page", SPACE), ("down", ENTER))
                for how in (("single", "burst", "slow") if what == "page" else
                            ("single", "burst"))}
        report_bursts(args.bursts, bursts)
    print()
    print("(bytes: the whole session; B/page, B/down, B/up: the mean bytes written after")
    print(" one page down, line down, line up; / less: the figure divided by less's,")
    print(" cpu by less -n's; peak: VmHWM read while the program waited for each key,")
    print(" since ru_maxrss of a child forked from Python keeps Python's own peak;")
    print(" with --repeat, cpu and peak are the medians of the runs)")


if __name__ == "__main__":
    main()
