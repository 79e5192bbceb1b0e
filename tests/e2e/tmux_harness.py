"""Runs a program in a real terminal (a detached tmux pane) and reads its screen.

A TmuxProgram starts an interactive shell in a pane of the size asked for,
whose start-up file changes to the given folder, records the terminal
settings (`stty -g`), runs the program with its arguments, then records its
exit status and the settings again and leaves the shell at its prompt ("$ ").
The screen is read with capture-pane; waiting is done by polling, never by a
fixed pause.

    with TmuxProgram(program, ["notes.txt"], cwd=folder) as run:
        run.wait_for_text("Looking at: ")
        run.send_keys("Down", "q")
        status = run.wait_exit()
        rows = run.rows()            # the pane's rows, 1 to height
        assert run.stty_before() == run.stty_after()
"""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

PROMPT = "$"


def state_of(pid):
    """The process's state letter (R, S, T, ...), or None once it has ended
    (gone, or a zombie not yet reaped)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None
    return None if state in ("Z", "X") else state


def wait_for(predicate, what, timeout=10.0):
    """Polls predicate() until it is true; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.01)


def have_tmux():
    return shutil.which("tmux") is not None


def skip_for_want_of(test, what):
    """Skips test because the machine lacks a facility it needs (a tool, a
    file of the system). Where every tool is required (VUER_REQUIRE_TEST_TOOLS
    in the environment, as CI builds), the test fails instead, so that a run
    that left something out never passes as whole."""
    if os.environ.get("VUER_REQUIRE_TEST_TOOLS"):
        test.fail("missing here, and every tool is required: " + what)
    test.skipTest(what)


def require_program(test, program):
    """Fails test when the program it drives is not there: CTest names it in
    the environment (VUER_IBM, VUER_Z100) only once it is built."""
    if not program or not os.path.exists(program):
        test.fail("the program is not built (VUER_IBM and VUER_Z100 name the programs): %r"
                  % program)


def skip_unless_tmux(test):
    """Decorator: skips a test (or a TestCase) when tmux is not installed."""
    return unittest.skipUnless(have_tmux(), "tmux is not installed")(test)


class TmuxProgram:
    def __init__(self, program, args=(), cwd=None, width=100, height=30, env=None):
        self.program = os.path.abspath(program)
        self.args = list(args)
        self.cwd = os.path.abspath(cwd or os.getcwd())
        self.width = width
        self.height = height
        self.env = dict(env or {})
        self.work = tempfile.mkdtemp(prefix="vuer-e2e-")
        # Named after the scratch folder, which no other run has: an id() of
        # an object may come again once the object is gone.
        self.socket = os.path.basename(self.work)
        self.started = False

    # -- running -----------------------------------------------------------

    def tmux(self, *words, check=True):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *words],
                              check=check, capture_output=True, text=True)

    def _file(self, name):
        return os.path.join(self.work, name)

    def start(self):
        command = " ".join(shlex.quote(w) for w in [self.program, *self.args])
        rc = "\n".join([
            "PS1=%s" % shlex.quote(PROMPT + " "),
            "PS2=''",
            "unset PROMPT_COMMAND HISTFILE",
            "cd %s || exit 99" % shlex.quote(self.cwd),
            "stty -g > %s" % shlex.quote(self._file("stty-before")),
            command,
            "echo $? > %s" % shlex.quote(self._file("status.tmp")),
            "stty -g > %s" % shlex.quote(self._file("stty-after")),
            "mv %s %s" % (shlex.quote(self._file("status.tmp")), shlex.quote(self._file("status"))),
            "",
        ])
        with open(self._file("rc"), "w") as f:
            f.write(rc)
        environment = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TERM": "tmux-256color", **self.env}
        shell = "env %s bash --noprofile --rcfile %s -i" % (
            " ".join(shlex.quote("%s=%s" % kv) for kv in environment.items()),
            shlex.quote(self._file("rc")))
        self.tmux("new-session", "-d", "-x", str(self.width), "-y", str(self.height),
                  "-s", "e2e", shell)
        self.started = True
        return self

    def close(self):
        if self.started:
            self.tmux("kill-server", check=False)
            self.started = False
        shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.close()

    # -- keys --------------------------------------------------------------

    def send_keys(self, *keys):
        """Sends tmux key names ("Down", "PageUp", "C-c", "F1", "q", "Enter")."""
        for key in keys:
            self.tmux("send-keys", "-t", "e2e", key)

    def type_text(self, text):
        """Sends text literally, character by character as typed."""
        self.tmux("send-keys", "-t", "e2e", "-l", text)

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "e2e", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    def record_output(self):
        """Starts recording what the program sends its terminal; returns a
        function that reads the record so far."""
        record = self._file("output")
        self.tmux("pipe-pane", "-o", "-t", "e2e", "cat >> %s" % shlex.quote(record))

        def recorded():
            try:
                with open(record, "rb") as f:
                    return f.read()
            except OSError:
                return b""
        return recorded

    # -- the screen --------------------------------------------------------

    def rows(self):
        """The pane's rows, top first, trailing blanks trimmed."""
        text = self.tmux("capture-pane", "-p", "-t", "e2e").stdout
        lines = [line.rstrip() for line in text.split("\n")]
        lines = (lines + [""] * self.height)[:self.height]
        return lines

    def row(self, number):
        """Row number, counted from 1."""
        return self.rows()[number - 1]

    def cursor(self):
        """The pane's cursor as (column, row), counted from 1."""
        out = self.tmux("display-message", "-p", "-t", "e2e", "#{cursor_x} #{cursor_y}").stdout
        x, y = out.split()
        return int(x) + 1, int(y) + 1

    def wait_until(self, predicate, timeout=5.0, what="the screen"):
        """Polls the rows until predicate(rows) is true; returns the rows."""
        deadline = time.monotonic() + timeout
        while True:
            rows = self.rows()
            if predicate(rows):
                return rows
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s; screen:\n%s" % (what, "\n".join(rows)))
            time.sleep(0.02)

    def wait_for_text(self, text, timeout=5.0):
        """Waits until some row contains text; returns the rows."""
        return self.wait_until(lambda rows: any(text in r for r in rows), timeout, repr(text))

    def wait_stable(self, quiet=0.3, timeout=5.0):
        """Waits until the screen has not changed for quiet seconds."""
        deadline = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while True:
            rows = self.rows()
            now = time.monotonic()
            if rows != last:
                last, since = rows, now
            elif now - since >= quiet:
                return rows
            if now > deadline:
                raise AssertionError("the screen never settled:\n" + "\n".join(rows))
            time.sleep(0.02)

    def reverse_runs(self, row):
        """The texts of the row (counted from 1) shown in reverse video."""
        text = self.tmux("capture-pane", "-p", "-e", "-t", "e2e").stdout.split("\n")[row - 1]
        runs, inside, current = [], False, ""
        for part in re.split(r"(\x1b\[[0-9;]*m)", text):
            if part.startswith("\x1b["):
                codes = part[2:-1].split(";")
                if "7" in codes:
                    inside = True
                elif codes in ([""], ["0"], ["27"]):
                    if inside and current:
                        runs.append(current)
                    inside, current = False, ""
            elif inside:
                current += part
        if inside and current:
            runs.append(current)
        return runs

    # -- the program's end -------------------------------------------------

    def exited(self):
        return os.path.exists(self._file("status"))

    def wait_exit(self, timeout=5.0):
        """Waits for the program to end and the shell prompt; returns its exit status."""
        deadline = time.monotonic() + timeout
        while not self.exited():
            if time.monotonic() > deadline:
                raise AssertionError("the program did not end; screen:\n" + "\n".join(self.rows()))
            time.sleep(0.02)
        with open(self._file("status")) as f:
            status = int(f.read().strip())
        self.wait_until(lambda rows: any(r == PROMPT for r in rows), timeout, "the shell prompt")
        return status

    def stty_before(self):
        with open(self._file("stty-before")) as f:
            return f.read().strip()

    def stty_after(self):
        with open(self._file("stty-after")) as f:
            return f.read().strip()

    def program_pid(self):
        """The process id of the running program (the shell's child), or None."""
        shell = int(self.tmux("display-message", "-p", "-t", "e2e", "#{pane_pid}").stdout.strip())
        try:
            with open("/proc/%d/task/%d/children" % (shell, shell)) as f:
                children = f.read().split()
        except OSError:
            return None
        return int(children[0]) if children else None

    def wait_for_pid(self, timeout=5.0):
        deadline = time.monotonic() + timeout
        while True:
            pid = self.program_pid()
            if pid is not None:
                return pid
            if time.monotonic() > deadline:
                raise AssertionError("the program never started")
            time.sleep(0.02)
