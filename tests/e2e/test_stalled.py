"""Both programs on a terminal that takes no more output, as over a stalled
link: a pseudo-terminal whose other end stops reading while a burst of page
keys is being drawn. Signals must still act: an ending signal ends the program
with the terminal's settings given back, and a stop stops it, after which,
continued and read again, it draws its whole screen and answers keys.

The program runs as a job of its own (its own process group, in the
foreground of the pseudo-terminal), as a shell with job control runs it, so
that a stop is not discarded."""

import array
import os
import pty
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time
import fcntl
import json
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import require_program, state_of, wait_for  # noqa: E402

IBM = os.environ.get("VUER_IBM")
Z100 = os.environ.get("VUER_Z100")

# Runs the program in a process group of its own in the foreground of the
# terminal (standard input), publishes its process id, and waits for it. As a
# shell with job control starts a job, the program gets every signal at its
# default, whatever the test was started with (a background job of a shell
# without job control has SIGINT and SIGQUIT ignored, which the program keeps).
STARTER = r'''
import json, os, signal, sys, termios
pid_file, settings_file, *command = sys.argv[1:]
with open(settings_file, "w") as f:
    json.dump([[c.decode("latin-1") if isinstance(c, bytes) else c for c in field]
               if isinstance(field, list) else field for field in termios.tcgetattr(0)], f)
child = os.fork()
if child == 0:
    os.setpgid(0, 0)
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    os.tcsetpgrp(0, os.getpid())
    for number in range(1, signal.NSIG):
        if number not in (signal.SIGKILL, signal.SIGSTOP):
            try:
                signal.signal(number, signal.SIG_DFL)
            except (OSError, ValueError):
                pass
    signal.pthread_sigmask(signal.SIG_SETMASK, [])
    os.execv(command[0], command)
with open(pid_file + ".tmp", "w") as f:
    f.write(str(child))
os.rename(pid_file + ".tmp", pid_file)
while True:
    _, status = os.waitpid(child, os.WUNTRACED | os.WCONTINUED)
    if os.WIFEXITED(status) or os.WIFSIGNALED(status):
        os._exit(0)
'''


class Stalled:
    PROGRAM = None

    def setUp(self):
        require_program(self, self.PROGRAM)
        self.folder = tempfile.mkdtemp(prefix="vuer-stalled-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        with open(os.path.join(self.folder, "long.txt"), "w") as f:
            f.writelines("line %06d of a text long enough to fill many pages\n" % n
                         for n in range(100000))
        with open(os.path.join(self.folder, "starter.py"), "w") as f:
            f.write(STARTER)

    def start(self):
        pid_file = os.path.join(self.folder, "pid")
        settings_file = os.path.join(self.folder, "settings")
        for name in (pid_file, settings_file):
            if os.path.exists(name):
                os.unlink(name)
        starter, master = pty.fork()
        if starter == 0:
            os.chdir(self.folder)
            os.environ.update({"TERM": "xterm-256color", "LC_ALL": "C.UTF-8"})
            os.execv(sys.executable, [sys.executable, "starter.py", pid_file, settings_file,
                                      os.path.abspath(self.PROGRAM), "long.txt"])
        self.master = master
        fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        wait_for(lambda: os.path.exists(pid_file), "the program to start")
        with open(pid_file) as f:
            self.pid = int(f.read())
        self.running = (starter, master, self.pid)
        with open(settings_file) as f:
            self.settings_before = json.load(f)
        self.read_until(b"Looking at: ")
        return self.pid

    def settings(self):
        """The terminal's settings now, in the form the starter recorded."""
        return [[c.decode("latin-1") if isinstance(c, bytes) else c for c in field]
                if isinstance(field, list) else field for field in termios.tcgetattr(self.master)]

    def tearDown(self):
        self.finish()

    def finish(self):
        """Ends the run, if one is going, and closes its terminal."""
        if getattr(self, "running", None) is None:
            return
        starter, master, pid = self.running
        self.running = None
        if state_of(pid) is not None:
            os.kill(pid, signal.SIGKILL)
        os.waitpid(starter, 0)
        os.close(master)

    def read_for(self, seconds):
        """What the terminal gets in that time, read as it comes."""
        got = b""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.master], [], [], 0.02)
            if ready:
                try:
                    got += os.read(self.master, 65536)
                except OSError:
                    break
        return got

    def read_until(self, text, timeout=10.0):
        got = b""
        deadline = time.monotonic() + timeout
        while text not in got:
            if time.monotonic() > deadline:
                raise AssertionError("%r never came; got %r" % (text, got[-200:]))
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                got += os.read(self.master, 65536)
        return got

    def reads_made(self):
        """How many reads the program has made so far."""
        with open("/proc/%d/io" % self.pid) as f:
            for line in f:
                if line.startswith("syscr:"):
                    return int(line.split()[1])
        return -1

    def stall(self):
        """Page keys, one at a time, while nothing is read from the terminal:
        each is drawn, until the terminal's output is full and the program,
        waiting for room, leaves the next key unread. From then on nothing is
        read. (Keys sent in one burst would be taken ahead and drawn once.)"""
        slave = os.open(os.readlink("/proc/%d/fd/0" % self.pid), os.O_RDWR | os.O_NOCTTY)

        def unread_keys():
            count = array.array("i", [0])
            fcntl.ioctl(slave, termios.FIONREAD, count)
            return count[0]

        try:
            for _ in range(20000):
                reads = self.reads_made()
                os.write(self.master, b" ")
                # A program waiting for keys is woken by one and reads it; one
                # asleep with a key there to read waits for room to write.
                waiting = []

                def read_or_left():
                    if self.reads_made() != reads:
                        return True
                    waiting.append(state_of(self.pid) == "S" and unread_keys() > 0)
                    return waiting[-10:] == [True] * 10

                wait_for(read_or_left, "the key to be read, or left unread")
                if waiting[-10:] == [True] * 10:
                    return
        finally:
            os.close(slave)
        self.fail("the terminal's output never filled")

    def test_ending_signals_act_on_a_stalled_terminal(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=sig.name):
                pid = self.start()
                self.stall()
                os.kill(pid, sig)
                wait_for(lambda: state_of(pid) is None, "the program to end")
                self.assertEqual(self.settings(), self.settings_before)
                self.finish()

    def test_a_stop_acts_on_a_stalled_terminal_and_the_screen_comes_back(self):
        pid = self.start()
        self.stall()
        os.kill(pid, signal.SIGTSTP)
        wait_for(lambda: state_of(pid) == "T", "the stop")
        self.assertEqual(self.settings(), self.settings_before)
        self.read_for(0.5)  # the shell reads its terminal again
        os.kill(pid, signal.SIGCONT)
        self.read_until(b"Looking at: long.txt")
        self.read_for(0.3)
        os.write(self.master, b"q")
        wait_for(lambda: state_of(pid) is None, "the program to quit")
        self.assertEqual(self.settings(), self.settings_before)


class StalledIbm(Stalled, unittest.TestCase):
    PROGRAM = IBM


class StalledZ100(Stalled, unittest.TestCase):
    PROGRAM = Z100


if __name__ == "__main__":
    unittest.main()
