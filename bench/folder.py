#!/usr/bin/env python3
"""The first page of a listing of a huge folder: both viewers against ls.

Makes a folder of 400,000 names (--names) on tmpfs, /dev/shm unless --folder
says otherwise, created in a shuffled order (seeded, the same on every run)
so that the folder gives its names back in no useful order; it is kept for
the next run when it holds the right count. The names are long
("name-NNNNNN.text", no valid 8.3 name), so every one of them needs a made
DOS name.

Then, each in a fresh 80x25 pseudo-terminal, --repeat times in turn:

- vuer-ibm, vuer-z100: started on a small file; D, the pattern
  FOLDER\\*.*, then Enter. The figure is the time from Enter until the first
  page of the listing and its pause ("Press Any Key for More") have been
  written.
- ls (LC_ALL=C.UTF-8, no options, as a user types it): the time from its
  start until its first output, its first page (ls writes nothing before it
  has read and sorted every name and worked out its columns), and until its
  end.
- the viewer's peak memory (VmHWM) once the first page is shown;
- a stop during the read: SIGTSTP sent to each viewer 0.05 s after Enter
  (--stop-after), once it is busy; the figure is the time until it has
  stopped (the host gives the terminal back and stops itself).

Both read every name of the folder and sort them all by their bytes before
they show anything (ls in C.UTF-8 compares code points, the same order), and
neither looks at an entry's details for it (ls has no -l, -F or --color; a
viewer describes only the entries it lists). The figures are medians.

    bench/folder.py [--build build] [--names 400000] [--folder PATH] [--repeat 5]
                    [--stop-after 0.05]

Nothing here is part of the test suite.
"""

import argparse
import os
import random
import select
import shutil
import signal
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare import COLUMNS, ROWS, fork_in_pty, memory, running, state  # noqa: E402

ENV = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}


def make_folder(path, count):
    """The folder of count names, made in a shuffled order; kept when it
    already holds that many."""
    if os.path.isdir(path) and len(os.listdir(path)) == count:
        return
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    order = list(range(count))
    random.Random(7).shuffle(order)
    for n in order:
        os.close(os.open(os.path.join(path, "name-%06d.text" % n), os.O_CREAT | os.O_WRONLY, 0o644))


def start(argv, cwd, job=False):
    """(pid, terminal) of the program in a fresh pty. As a job, it runs as a
    shell with job control runs a command: in a process group of its own in
    the foreground, below a parent that waits (a stop is discarded in a
    process group that has no such parent); the pid is then the program's."""
    def become():
        if job:
            child = os.fork()
            if child != 0:
                os.waitpid(child, 0)
                os._exit(0)
            os.setpgid(0, 0)
            signal.signal(signal.SIGTTOU, signal.SIG_IGN)
            os.tcsetpgrp(0, os.getpid())
            signal.signal(signal.SIGTTOU, signal.SIG_DFL)
        os.execvpe(argv[0], argv, dict(os.environ, **ENV))

    pid, master = fork_in_pty(cwd, become)
    if job:
        pid = program_of(pid)
    return pid, master


def program_of(parent):
    """The one child of parent, once it has been started."""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            with open("/proc/%d/task/%d/children" % (parent, parent)) as f:
                children = f.read().split()
            if children:
                return int(children[0])
        except OSError:
            pass
        time.sleep(0.001)
    raise SystemExit("the program never started")


def read_until(master, text, limit=60.0):
    """Reads the terminal until text has come; the time it came."""
    seen = b""
    deadline = time.monotonic() + limit
    while text not in seen:
        if time.monotonic() > deadline:
            raise SystemExit("timed out waiting for %r" % text)
        if select.select([master], [], [], 0.5)[0]:
            try:
                seen = seen[-len(text):] + os.read(master, 65536)
            except OSError:
                raise SystemExit("the program ended before %r" % text)
    return time.monotonic()


def drain(master, quiet=0.1):
    while select.select([master], [], [], quiet)[0]:
        try:
            if not os.read(master, 65536):
                return
        except OSError:
            return


def finish(pid, master):
    """Ends the program; its parent (the pty's child) ends with it."""
    os.kill(pid, signal.SIGKILL)
    try:
        os.waitpid(-1, 0)
    except ChildProcessError:
        pass
    os.close(master)


def viewer_to_the_prompt(program, folder, pattern):
    """The viewer, started on a small file, with the pattern typed at D's
    prompt; Enter not yet pressed."""
    pid, master = start([program, "view.txt"], os.path.dirname(folder), job=True)
    read_until(master, b"Looking at")
    os.write(master, b"d")
    read_until(master, b"Directory ")  # the listing's prompt on the status row
    os.write(master, pattern.encode())
    drain(master)
    return pid, master


def viewer_first_page(program, folder, pattern):
    pid, master = viewer_to_the_prompt(program, folder, pattern)
    entered = time.monotonic()
    os.write(master, b"\r")
    shown = read_until(master, b"Press Any Key for More")
    peak, _ = memory(pid)
    finish(pid, master)
    return shown - entered, peak


def viewer_stop(program, folder, pattern, delay):
    """The time from a stop sent during the read (delay seconds after Enter,
    once the viewer is busy) until the viewer stopped, and how long after
    Enter it was sent."""
    pid, master = viewer_to_the_prompt(program, folder, pattern)
    entered = time.monotonic()
    os.write(master, b"\r")
    while not running(pid):
        if time.monotonic() - entered > 10:
            raise SystemExit("the viewer never got busy with the folder")
    time.sleep(max(0.0, entered + delay - time.monotonic()))
    sent = time.monotonic()
    os.kill(pid, signal.SIGTSTP)
    while state(pid) != "T":
        if time.monotonic() - sent > 10:
            raise SystemExit("the viewer did not stop")
        if select.select([master], [], [], 0)[0]:
            os.read(master, 65536)
    stopped = time.monotonic()
    os.kill(pid, signal.SIGCONT)
    finish(pid, master)
    return stopped - sent, sent - entered


def ls_times(folder):
    """(first output, end) of ls in the terminal, from its start."""
    began = time.monotonic()
    pid, master = start(["ls", os.path.basename(folder)], os.path.dirname(folder))
    select.select([master], [], [])
    first = time.monotonic()
    while True:
        try:
            if not os.read(master, 65536):
                break
        except OSError:  # EIO: ls has ended and closed the terminal
            break
    ended = time.monotonic()
    os.waitpid(pid, 0)
    os.close(master)
    return first - began, ended - began


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(top, "build"), help="the build folder")
    parser.add_argument("--names", type=int, default=400000)
    parser.add_argument("--folder", default="/dev/shm/vuer-bench-folder/names",
                        help="the folder to list (made when missing)")
    parser.add_argument("--repeat", type=int, default=5, metavar="N")
    parser.add_argument("--stop-after", type=float, default=0.05, metavar="SECONDS",
                        help="when the stop is sent, after Enter")
    args = parser.parse_args()
    folder = os.path.abspath(args.folder)
    make_folder(folder, args.names)
    with open(os.path.join(os.path.dirname(folder), "view.txt"), "w") as f:
        f.write("a small file to start on\n")
    pattern = os.path.basename(folder) + "\\*.*"
    programs = [(name, os.path.join(os.path.abspath(args.build), name))
                for name in ("vuer-ibm", "vuer-z100")]
    programs = [(name, path) for name, path in programs if os.access(path, os.X_OK)]

    first = {name: [] for name, _ in programs}
    stops = {name: [] for name, _ in programs}
    peaks = {name: [] for name, _ in programs}
    sent = {name: [] for name, _ in programs}
    ls_first, ls_end = [], []
    for _ in range(max(1, args.repeat)):
        for name, path in programs:
            page, peak = viewer_first_page(path, folder, pattern)
            first[name].append(page)
            peaks[name].append(peak)
            stop, after = viewer_stop(path, folder, pattern, args.stop_after)
            stops[name].append(stop)
            sent[name].append(after)
        a, b = ls_times(folder)
        ls_first.append(a)
        ls_end.append(b)

    print("%d names in %s, %dx%d pty, LC_ALL=C.UTF-8, %d cores, medians of %d runs"
          % (args.names, folder, COLUMNS, ROWS, os.cpu_count(), args.repeat))
    ls_median = statistics.median(ls_first)
    print("%-10s %12s %8s %12s %18s" % ("program", "first page", "/ ls", "peak KiB",
                                         "stop acts after"))
    for name, _ in programs:
        page = statistics.median(first[name])
        print("%-10s %10.3f s %8.2f %12d %15.3f s (sent %.3f s after Enter)"
              % (name, page, page / ls_median, statistics.median(peaks[name]),
                 statistics.median(stops[name]), statistics.median(sent[name])))
    print("%-10s %10.3f s %10s   (the whole listing written: %.3f s)"
          % ("ls", ls_median, "", statistics.median(ls_end)))


if __name__ == "__main__":
    main()
