#!/usr/bin/env python3
"""Both viewers and less, side by side, on the same file and the same keys.

Each program runs alone in a fresh pseudo-terminal of 80x25 that this script
drives: start on the 1 GiB text file of the benchmarks, 200 lines down one at
a time, 50 pages down, to the end, to the top, quit. After each key the script
reads the terminal until its output has been quiet for a moment, so that no
key is typed ahead of the screen (both ncurses and less skip drawing when
input is already waiting). Per program it reports the bytes written to the
terminal, the CPU time of the child (user + sys, from wait4) and its peak
memory, and the ratio of each figure to plain less's. The peak is the
program's own VmHWM, read while it waits for each key: ru_maxrss of a child
forked from this script would keep the script's own peak across exec.

    bench/compare.py [--build build] [--file PATH] [--quiet-ms 30] [--log FOLDER]

The file defaults to the one the benchmark program makes
($VUER_BENCH_DIR or /tmp, then vuer-bench/text-1g.txt); when it is missing
the benchmark program is run once with no benchmark selected to make it.
Nothing here is part of the test suite.
"""

import argparse
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import subprocess
import sys
import termios
import time

COLUMNS, ROWS = 80, 25

ENTER, SPACE, HOME = b"\r", b" ", b"\x1b[H"


def keys_for(kind):
    """The same session in each program's own keys."""
    if kind == "less":
        end, top, quit_ = b"G", b"g", b"q"
    else:
        end, top, quit_ = b"E", HOME, b"q"
    return [ENTER] * 200 + [SPACE] * 50 + [end, top, quit_]


def running(pid):
    """Whether the process is on a processor or waiting for the disk, rather
    than asleep (waiting for a key)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return False
    return state in ("R", "D")


def peak_memory(pid):
    """The high-water mark of the process's resident memory in KiB (VmHWM),
    0 when it cannot be read. Unlike ru_maxrss, which keeps the peak of the
    forking Python across exec, this is the program's own."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def settle(master, pid, quiet, log, limit=300.0):
    """Reads what the program writes until it has written nothing for `quiet`
    seconds and is not busy (a long command may compute in silence); bounded
    by `limit` in all. Returns (bytes read, whether the output has ended)."""
    count = 0
    started = time.monotonic()
    while time.monotonic() - started < limit:
        ready, _, _ = select.select([master], [], [], quiet)
        if not ready:
            if running(pid):
                continue
            return count, False
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the program has closed the terminal
            return count, True
        if not chunk:
            return count, True
        count += len(chunk)
        if log is not None:
            log.write(chunk)
    return count, False


def run(argv, keys, env, cwd, quiet, log=None):
    pid, master = pty.fork()
    if pid == 0:
        try:
            os.chdir(cwd)
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
            os.execvpe(argv[0], argv, env)
        finally:
            os._exit(127)
    written = 0
    ended = False
    peak = 0
    try:
        got, ended = settle(master, pid, quiet, log)
        written += got
        for key in keys:
            if ended:
                break
            peak = max(peak, peak_memory(pid))
            os.write(master, key)
            got, ended = settle(master, pid, quiet, log)
            written += got
        if not ended:  # after quit: the rest, up to the end of the output
            got, ended = settle(master, pid, 2.0, log, limit=10.0)
            written += got
    finally:
        if not ended:
            os.kill(pid, signal.SIGKILL)
        _, status, usage = os.wait4(pid, 0)
        os.close(master)
    return {
        "bytes": written,
        "user": usage.ru_utime,
        "sys": usage.ru_stime,
        "peak": peak,               # KiB, read while the program waited for each key
        "maxrss": usage.ru_maxrss,  # KiB; includes the forking Python's own peak
        "status": os.waitstatus_to_exitcode(status),
        "clean": ended,
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    top = os.path.dirname(here)
    base = os.environ.get("VUER_BENCH_DIR") or "/tmp"
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(top, "build"), help="the build folder")
    parser.add_argument("--file", default=os.path.join(base, "vuer-bench", "text-1g.txt"))
    parser.add_argument("--quiet-ms", type=float, default=30.0,
                        help="silence that counts as settled after a key")
    parser.add_argument("--log", metavar="FOLDER",
                        help="keep what each program wrote, one file each")
    args = parser.parse_args()

    if not os.path.exists(args.file):
        bench = os.path.join(args.build, "bench", "vuer_bench")
        subprocess.run([bench, "--benchmark_filter=^$"], check=True)
    folder, name = os.path.split(os.path.abspath(args.file))

    env = {k: v for k, v in os.environ.items()
           if k not in ("LESS", "LESSOPEN", "LESSCLOSE", "LINES", "COLUMNS")}
    env.update({"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                "LESSHISTFILE": "-"})  # no history file written

    programs = []
    for program in ("vuer-ibm", "vuer-z100"):
        path = os.path.join(args.build, program)
        if os.access(path, os.X_OK):
            programs.append((program, [path, name], keys_for(program)))
    less = shutil.which("less")
    if less is None:
        sys.exit("less is not installed (.ci/deps installs it)")
    programs.append(("less", [less, name], keys_for("less")))
    # For reference, not compared against: less without its line numbers,
    # which it otherwise counts through the whole file on the way to the end.
    programs.append(("less -n", [less, "-n", name], keys_for("less")))

    size = os.path.getsize(args.file)
    print("file: %s (%d bytes); %dx%d pty; keys: start, 200 x Enter, 50 x Space, "
          "end, top, quit; settle %g ms; %d cores"
          % (args.file, size, COLUMNS, ROWS, args.quiet_ms, os.cpu_count()))
    results = {}
    for label, argv, keys in programs:
        log = None
        if args.log:
            os.makedirs(args.log, exist_ok=True)
            log = open(os.path.join(args.log, label.replace(" ", "") + ".out"), "wb")
        try:
            results[label] = run(argv, keys, env, folder, args.quiet_ms / 1000.0, log)
        finally:
            if log is not None:
                log.close()

    base = results["less"]
    header = "%-10s %14s %8s %8s %8s %8s %10s %7s %7s %7s" % (
        "program", "bytes written", "user s", "sys s", "cpu s", "status", "peak KiB",
        "bytes/", "cpu/", "peak/")
    print(header)
    print("-" * len(header))
    for label, r in results.items():
        cpu = r["user"] + r["sys"]
        base_cpu = base["user"] + base["sys"]
        print("%-10s %14d %8.3f %8.3f %8.3f %8s %10d %6.2fx %6.3fx %6.2fx" % (
            label, r["bytes"], r["user"], r["sys"], cpu,
            r["status"] if r["clean"] else "killed", r["peak"],
            r["bytes"] / base["bytes"] if base["bytes"] else float("nan"),
            cpu / base_cpu if base_cpu else float("nan"),
            r["peak"] / base["peak"] if base["peak"] else float("nan")))
    print("(bytes/, cpu/, peak/: the program's figure divided by plain less's;")
    print(" peak: VmHWM read while the program waited for each key, since ru_maxrss")
    print(" of a child forked from Python keeps Python's own peak across exec)")


if __name__ == "__main__":
    main()
