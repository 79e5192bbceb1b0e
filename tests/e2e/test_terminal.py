"""Both programs and the life of the real terminal: bytes the host cannot
decode, signals from outside, a stop and a continue, the terminal going away
while the program waits or scrolls, and terminals that cannot show the screen.

Each program runs under a small watcher (written by the test) that records
how it ended, by exit status or by signal, since the shell's "$?" cannot tell
the two apart, and that can start it with SIGHUP blocked or ignored, or with
few file descriptors."""

import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import (TmuxProgram, require_program, skip_unless_tmux, state_of,  # noqa: E402
                          wait_for)

IBM = os.environ.get("VUER_IBM")
Z100 = os.environ.get("VUER_Z100")

WATCHER = r'''
import fcntl, os, resource, signal, struct, subprocess, sys, termios
mode, status_file, pid_file, *command = sys.argv[1:]
signal.signal(signal.SIGHUP, signal.SIG_IGN)  # the watcher outlives the terminal

def prepare():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    if mode == "block":
        signal.signal(signal.SIGHUP, signal.SIG_DFL)
        signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGHUP])
    elif mode == "fds5":
        # Room for the viewed file (opened through a second descriptor for a
        # moment) and for the controlling terminal, none for the terminal's
        # description: standard input is not the terminal, so the program
        # opens /dev/tty.
        signal.signal(signal.SIGHUP, signal.SIG_DFL)
        resource.setrlimit(resource.RLIMIT_NOFILE, (5, 5))
        null = os.open("/dev/null", os.O_RDONLY)
        os.dup2(null, 0)
        os.close(null)
    elif mode in ("stack64", "softstack64"):
        # A stack of 64 KiB: both limits, or the soft one alone.
        signal.signal(signal.SIGHUP, signal.SIG_DFL)
        hard = 64 * 1024 if mode == "stack64" else resource.RLIM_INFINITY
        resource.setrlimit(resource.RLIMIT_STACK, (64 * 1024, hard))
    elif mode == "job":
        # As a shell with job control starts a job: a process group of its
        # own in the foreground, so that a stop is not discarded.
        signal.signal(signal.SIGHUP, signal.SIG_DFL)
        os.setpgid(0, 0)
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)
        os.tcsetpgrp(0, os.getpid())
        signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    elif mode != "ignore":
        signal.signal(signal.SIGHUP, signal.SIG_DFL)

def publish(path, text):
    with open(path + ".tmp", "w") as f:
        f.write(text)
    os.rename(path + ".tmp", path)

if mode == "nosize":
    # A terminal that reports no size (as a serial line may): its size is
    # put back once the program has ended.
    size = fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8)
    fcntl.ioctl(0, termios.TIOCSWINSZ, b"\0" * 8)

environment = dict(os.environ)
if mode == "fds5":
    # A sanitizer's leak check needs descriptors of its own at the end.
    environment["ASAN_OPTIONS"] = environment.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
child = subprocess.Popen(command, preexec_fn=prepare, env=environment)
publish(pid_file, str(child.pid))
code = child.wait()
if mode == "nosize":
    fcntl.ioctl(0, termios.TIOCSWINSZ, size)
if mode == "job":
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    os.tcsetpgrp(0, os.getpgrp())
publish(status_file, "signal %d" % -code if code < 0 else "exit %d" % code)
'''

# Signals whose default action ends the process, by name where this system
# has them, and three of the real-time ones.
ENDING = [getattr(signal, name) for name in (
    "SIGHUP", "SIGINT", "SIGQUIT", "SIGILL", "SIGTRAP", "SIGABRT", "SIGBUS", "SIGFPE", "SIGUSR1",
    "SIGSEGV", "SIGUSR2", "SIGPIPE", "SIGALRM", "SIGTERM", "SIGSTKFLT", "SIGXCPU", "SIGXFSZ",
    "SIGVTALRM", "SIGPROF", "SIGIO", "SIGPWR", "SIGSYS") if hasattr(signal, name)]
ENDING += [signal.SIGRTMIN, signal.SIGRTMIN + 1, signal.SIGRTMAX]


def signal_name(sig):
    try:
        return signal.Signals(sig).name
    except ValueError:
        return "SIGRTMIN+%d" % (sig - signal.SIGRTMIN)


# A folder of 300,000 names DOS holds as they are, of which "*.TXT" finds
# two, made once for the module's tests: ONE.TXT, TWO.TXT, N000000 ...
MANY = None


def many_names():
    global MANY
    if MANY is None:
        folder = tempfile.mkdtemp(prefix="vuer-many-")
        for n in range(300000):
            os.close(os.open(os.path.join(folder, "N%06d" % n), os.O_CREAT | os.O_WRONLY, 0o644))
        for name in ("ONE.TXT", "TWO.TXT"):
            os.close(os.open(os.path.join(folder, name), os.O_CREAT | os.O_WRONLY, 0o644))
        MANY = folder
    return MANY


def tearDownModule():
    if MANY is not None:
        shutil.rmtree(MANY, ignore_errors=True)


def holds_open(pid, folder):
    """Whether the process has the folder open."""
    try:
        links = [os.readlink("/proc/%d/fd/%s" % (pid, fd)) for fd in os.listdir("/proc/%d/fd" % pid)]
    except OSError:
        return False
    return os.path.realpath(folder) in links


class Terminal:
    PROGRAM = None
    END_TEXT = "Looking at: lines.txt"

    def setUp(self):
        require_program(self, self.PROGRAM)
        self.folder = tempfile.mkdtemp(prefix="vuer-terminal-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.watcher = os.path.join(self.folder, "watcher.py")
        with open(self.watcher, "w") as f:
            f.write(WATCHER)
        with open(os.path.join(self.folder, "lines.txt"), "w") as f:
            f.writelines("line %02d\n" % n for n in range(1, 61))
        self.runs = 0

    def start(self, *args, mode="default", env=(), wait_for_text="Looking at: "):
        """Runs the program under the watcher in a tmux pane; env is a list
        of NAME=value words given to the program alone."""
        self.runs += 1
        self.status_file = os.path.join(self.folder, "status-%d" % self.runs)
        self.pid_file = os.path.join(self.folder, "pid-%d" % self.runs)
        command = [self.watcher, mode, self.status_file, self.pid_file]
        if env:
            command += ["env", *env]
        command += [self.PROGRAM, *args]
        run = TmuxProgram(sys.executable, command, cwd=self.folder, width=80, height=25)
        self.addCleanup(run.close)
        run.start()
        if wait_for_text:
            run.wait_for_text(wait_for_text, timeout=10)
        return run

    def pid(self):
        wait_for(lambda: os.path.exists(self.pid_file), "the program to start")
        with open(self.pid_file) as f:
            return int(f.read())

    def outcome(self, timeout=10.0):
        """How the program ended: "exit N" or "signal N"."""
        wait_for(lambda: os.path.exists(self.status_file), "the program to end", timeout)
        with open(self.status_file) as f:
            return f.read()

    def expect_terminal_back(self, run):
        """The shell has its settings and its normal screen back, and runs commands."""
        self.assertEqual(run.wait_exit(timeout=10), 0)
        self.assertEqual(run.stty_before(), run.stty_after())
        self.assertEqual(self.alternate_screen(run), "0")
        run.type_text("echo alive-$((6*7))")
        run.send_keys("Enter")
        run.wait_for_text("alive-42")

    def alternate_screen(self, run):
        return run.tmux("display-message", "-p", "-t", "e2e", "#{alternate_on}").stdout.strip()

    def tty(self, run):
        return run.tmux("display-message", "-p", "-t", "e2e", "#{pane_tty}").stdout.strip()

    def tty_settings(self, run, *words):
        return subprocess.run(["stty", "-F", self.tty(run), *words], check=True,
                              capture_output=True, text=True).stdout

    def test_undecodable_bytes_ring_the_bell_and_the_program_goes_on(self):
        strays = [
            ("a Latin-1 byte", ["e9"]),
            ("an overlong UTF-8 NUL", ["c0", "80"]),
            ("a byte no UTF-8 has", ["ff"]),
            ("a euro sign, no PC character", ["e2", "82", "ac"]),
            # Ctrl-Left: its final D must not pose as the directory command.
            ("an unknown control sequence", ["1b", "5b", "31", "3b", "35", "44"]),
        ]
        run = self.start("lines.txt")
        run.send_keys("Down", "Down")
        run.wait_until(lambda r: r[0] == "line 03", what="two lines on")
        recorded = run.record_output()
        for what, stray in strays:
            with self.subTest(stray=what):
                bells = recorded().count(b"\x07")
                run.tmux("send-keys", "-t", "e2e", "-H", *stray)
                wait_for(lambda: recorded().count(b"\x07") > bells, "the bell for " + what)
                run.send_keys("Up")
                run.wait_until(lambda r: r[0] == "line 02" and self.END_TEXT in r[24],
                               what="Up after " + what)
                run.send_keys("Down")
                run.wait_until(lambda r: r[0] == "line 03", what="Down after " + what)
        self.assertIsNone(self.outcome_if_any())
        run.send_keys("q")
        self.assertEqual(self.outcome(), "exit 0")
        self.expect_terminal_back(run)

    def test_each_refused_key_typed_before_the_first_frame_rings(self):
        run = self.run_shell("sleep 1; PROGRAM lines.txt")
        recorded = run.record_output()
        run.send_keys("x", "x", "x")  # typed ahead: no command
        run.wait_until(lambda r: r[0] == "line 01" and self.END_TEXT in r[24],
                       what="the first page")
        wait_for(lambda: recorded().count(b"\x07") >= 3, "a bell for each key")
        run.send_keys("Down")
        run.wait_until(lambda r: r[0] == "line 02", what="a line on")
        self.assertEqual(recorded().count(b"\x07"), 3)
        run.send_keys("q")
        self.assertEqual(run.wait_exit(), 0)

    def outcome_if_any(self):
        return self.outcome(0) if os.path.exists(self.status_file) else None

    def test_every_ending_signal_gives_the_terminal_back_and_ends_the_process_by_it(self):
        for sig in ENDING:
            with self.subTest(signal=signal_name(sig)):
                run = self.start("lines.txt")
                os.kill(self.pid(), sig)
                self.assertEqual(self.outcome(), "signal %d" % sig)
                self.expect_terminal_back(run)
                run.close()

    def test_a_stop_and_a_continue_take_the_terminal_back(self):
        run = self.start("lines.txt", mode="job")
        run.send_keys("Down")
        run.wait_until(lambda r: r[0] == "line 02", what="a line on")
        pid = self.pid()
        os.kill(pid, signal.SIGSTOP)
        wait_for(lambda: state_of(pid) == "T", "the stop")
        # What a shell does meanwhile: its own modes, its own screen.
        self.tty_settings(run, "sane")
        with open(self.tty(run), "wb", buffering=0) as tty:
            tty.write(b"\x1b[?1049l\x1b[H\x1b[2J$ jobs\r\n")
        run.wait_until(lambda r: r[0] == "$ jobs", what="the shell's screen")
        os.kill(pid, signal.SIGCONT)
        rows = run.wait_until(lambda r: r[0] == "line 02" and self.END_TEXT in r[24],
                              what="the whole screen again")
        self.assertEqual(rows[1], "line 03")
        self.assertEqual(self.alternate_screen(run), "1")
        settings = self.tty_settings(run, "-a").split()
        for mode in ("-echo", "-icanon", "-isig"):
            self.assertIn(mode, settings)
        # Keys are read raw again, not echoed: x has no command, Up has.
        run.send_keys("x", "Up")
        rows = run.wait_until(lambda r: r[0] == "line 01", what="Up after the continue")
        self.assertFalse(any("x" in r for r in rows[:24]), rows)
        run.send_keys("q")
        self.assertEqual(self.outcome(), "exit 0")
        self.expect_terminal_back(run)

    def test_a_terminal_stop_gives_the_terminal_back_until_continued(self):
        run = self.start("lines.txt", mode="job")
        pid = self.pid()
        os.kill(pid, signal.SIGTSTP)
        wait_for(lambda: state_of(pid) == "T", "the stop")
        self.assertEqual(self.tty_settings(run, "-g").strip(), run.stty_before())
        self.assertEqual(self.alternate_screen(run), "0")
        os.kill(pid, signal.SIGCONT)
        run.wait_until(lambda r: r[0] == "line 01" and self.END_TEXT in r[24], what="the screen again")
        self.assertEqual(self.alternate_screen(run), "1")
        self.assertIn("-echo", self.tty_settings(run, "-a").split())
        run.send_keys("Down")
        run.wait_until(lambda r: r[0] == "line 02", what="Down after the continue")
        run.send_keys("q")
        self.assertEqual(self.outcome(), "exit 0")
        self.expect_terminal_back(run)

    def test_a_stop_during_a_long_folder_read_acts_during_the_read(self):
        many = os.path.join(self.folder, "many")
        os.symlink(many_names(), many)
        run = self.start("lines.txt", mode="job")
        pid = self.pid()
        run.send_keys("d")
        run.wait_for_text("Directory Specification:")
        run.type_text("many\\*.TXT")
        run.send_keys("Enter")
        deadline = time.monotonic() + 5
        while not holds_open(pid, many):  # the read has begun
            self.assertLess(time.monotonic(), deadline, "the read never began")
        os.kill(pid, signal.SIGTSTP)
        wait_for(lambda: state_of(pid) == "T", "the stop")
        # Stopped with the folder still open: during its read, not after it.
        self.assertTrue(holds_open(pid, many), "the stop waited for the end of the read")
        self.assertEqual(self.alternate_screen(run), "0")
        os.kill(pid, signal.SIGCONT)
        rows = run.wait_for_text("Press Any Key to Continue")
        self.assertEqual(rows[0].split(), ["ONE.TXT", "TWO.TXT"])
        run.send_keys("x")
        run.wait_until(lambda r: r[0] == "line 01" and self.END_TEXT in r[24],
                       what="the page after the listing")
        # A key typed while the folder is read waits for the listing's pause.
        run.send_keys("d")
        run.wait_for_text("Directory Specification:")
        run.type_text("many\\*.TXT")
        run.tmux("send-keys", "-t", "e2e", "Enter", "x")
        run.wait_until(lambda r: r[0] == "line 01" and self.END_TEXT in r[24],
                       what="the page after the key typed ahead")
        run.send_keys("q")
        self.assertEqual(self.outcome(), "exit 0")
        self.expect_terminal_back(run)

    def test_the_program_ends_when_its_terminal_goes_away(self):
        with open(os.path.join(self.folder, "long.txt"), "w") as f:
            f.writelines("long line %06d\n" % n for n in range(200000))
        cases = [
            ("SIGHUP blocked, scrolling", "block", True, {"exit 1"}),
            ("SIGHUP ignored, scrolling", "ignore", True, {"exit 1"}),
            ("SIGHUP blocked, waiting for a key", "block", False, {"exit 1"}),
            # The hang-up or the shell's SIGHUP, whichever the program meets first.
            ("SIGHUP as usual, scrolling", "default", True, {"exit 1", "signal %d" % signal.SIGHUP}),
        ]
        for what, mode, scrolling, ending in cases:
            with self.subTest(case=what):
                run = self.start("long.txt", mode=mode)
                pid = self.pid()
                if scrolling:
                    run.send_keys("C-d")
                    run.wait_for_text("Select Scroll Speed")
                    run.send_keys("1")
                    run.wait_for_text("Press Any Key to Stop Scroll")
                run.tmux("kill-server")
                self.assertIn(self.outcome(), ending)
                self.assertIsNone(state_of(pid))
                run.close()

    def run_shell(self, command):
        """Runs a shell command line (PROGRAM stands for the program) in a pane."""
        line = command.replace("PROGRAM", shlex.quote(os.path.abspath(self.PROGRAM)))
        run = TmuxProgram("/bin/sh", ["-c", line], cwd=self.folder, width=80, height=25)
        self.addCleanup(run.close)
        return run.start()

    def test_keys_come_from_the_controlling_terminal_when_standard_input_is_not_one(self):
        for command in ("true | PROGRAM lines.txt", "ls lines.txt | xargs PROGRAM",
                        "PROGRAM lines.txt < /dev/null"):
            with self.subTest(command=command):
                run = self.run_shell(command)
                run.wait_until(lambda r: r[0] == "line 01" and self.END_TEXT in r[24],
                               what="the first page")
                run.send_keys("Down")
                run.wait_until(lambda r: r[0] == "line 02", what="a line on")
                run.send_keys("q")
                self.assertEqual(run.wait_exit(), 0)
                self.assertEqual(run.stty_before(), run.stty_after())
                run.close()

    def test_without_any_terminal_to_read_keys_from_viewing_is_refused(self):
        # A new session has no controlling terminal; standard output is still
        # the pane.
        run = self.run_shell("setsid -w PROGRAM lines.txt < /dev/null")
        self.assertEqual(run.wait_exit(), 1)
        run.wait_for_text("no controlling terminal (/dev/tty)")
        self.assertEqual(run.stty_before(), run.stty_after())

    def test_without_an_alternate_screen_the_last_page_is_left_once(self):
        for term in ("vt100", "linux", "ansi"):
            with self.subTest(term=term):
                run = self.start("lines.txt", env=["TERM=" + term])
                run.send_keys("Space")
                run.wait_until(lambda r: r[0] == "line 25", what="the next page")
                run.send_keys("q")
                self.assertEqual(self.outcome(), "exit 0")
                run.wait_until(lambda r: any(row.startswith("$") for row in r), what="the prompt")
                history = run.tmux("capture-pane", "-p", "-S", "-", "-t", "e2e").stdout.split("\n")
                self.assertEqual(history.count("line 26"), 1, "\n".join(history))
                at = history.index("line 48")
                self.assertEqual(history[at - 22:at + 1], ["line %02d" % n for n in range(26, 49)])
                self.assertTrue(history[at + 1].startswith("$"), history[at + 1])
                self.expect_terminal_back(run)
                run.close()

    def test_an_entry_of_8_bit_controls_is_drawn_with_their_7_bit_forms(self):
        run = self.start("lines.txt", env=["TERM=vt220-8bit"])
        recorded = run.record_output()
        rows = run.rows()
        self.assertEqual(rows[0], "line 01")
        self.assertEqual(rows[23], "line 24")
        run.send_keys("Down", "Down")
        rows = run.wait_until(lambda r: r[0] == "line 03", what="two lines on")
        self.assertEqual(rows[23], "line 26")
        self.assertIn(self.END_TEXT, rows[24])
        # What was sent is UTF-8 throughout, with no C1 control in it.
        sent = recorded().decode("utf-8")
        self.assertFalse(any("\x80" <= c <= "\x9f" for c in sent), sent)
        run.send_keys("q")
        self.assertEqual(self.outcome(), "exit 0")
        self.expect_terminal_back(run)

    def test_lines_and_columns_are_not_used_where_the_terminal_reports_its_size(self):
        run = self.start("lines.txt", env=["LINES=2000", "COLUMNS=3000"])
        self.assertEqual(run.row(1), "line 01")
        run.send_keys("Down")
        run.wait_until(lambda r: r[0] == "line 02", what="a line on")
        run.send_keys("q")
        self.assertEqual(self.outcome(), "exit 0")
        self.expect_terminal_back(run)

    def test_a_small_soft_stack_limit_is_raised_to_what_viewing_needs(self):
        run = self.start("lines.txt", mode="softstack64")
        run.send_keys("Down")
        run.wait_until(lambda r: r[0] == "line 02", what="a line on")
        run.send_keys("q")
        self.assertEqual(self.outcome(), "exit 0")
        self.expect_terminal_back(run)

    def test_terminals_that_cannot_show_the_screen_are_refused_with_the_reason(self):
        cases = [
            ("no cursor addressing", "default", ["TERM=dumb"], "has no cursor addressing"),
            ("an unknown type", "default", ["TERM=no-such-terminal"], "'no-such-terminal' is not known"),
            ("huge LINES and COLUMNS where the terminal reports no size", "nosize",
             ["LINES=30000", "COLUMNS=30000"], "LINES=30000 asks for more rows than the 1000"),
            ("no descriptor left", "fds5", [], "Too many open files"),
            ("a stack of 64 KiB", "stack64", [], "the stack limit (ulimit -s) is 64 KiB"),
        ]
        for what, mode, env, says in cases:
            with self.subTest(case=what):
                run = self.start("missing.txt", "lines.txt", mode=mode, env=env, wait_for_text=None)
                self.assertEqual(self.outcome(), "exit 1")
                rows = run.wait_for_text(says)
                message = next(n for n, r in enumerate(rows) if says in r)
                self.assertIn("Cannot Open missing.txt", rows[:message], "kept before the refusal")
                self.assertFalse(any("is TERM set" in r for r in rows), rows)
                self.expect_terminal_back(run)
                run.close()


@skip_unless_tmux
class TerminalIbm(Terminal, unittest.TestCase):
    PROGRAM = IBM


@skip_unless_tmux
class TerminalZ100(Terminal, unittest.TestCase):
    PROGRAM = Z100


if __name__ == "__main__":
    unittest.main()
