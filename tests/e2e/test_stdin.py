"""Both programs viewing their standard input, in a real terminal: a pipe
with no names, the name "-", input that goes on and on or gives nothing, and
the programs as the pager of git and of man. The keys come from the
terminal, standard input being the pipe."""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import (TmuxProgram, require_program, skip_for_want_of,  # noqa: E402
                          skip_unless_tmux)


def own_memory_cgroup():
    """The folder of this process's memory cgroup and its kind (1 or 2), or
    None where no memory cgroup is mounted."""
    with open("/proc/self/cgroup") as f:
        lines = f.read().splitlines()
    paths = {}
    for line in lines:
        number, controllers, path = line.split(":", 2)
        if "memory" in controllers.split(","):
            paths[1] = path
        elif number == "0" and not controllers:
            paths[2] = path
    with open("/proc/self/mountinfo") as f:
        mounts = f.read().splitlines()
    for kind in (1, 2):
        for line in mounts:
            words = line.split(" ")
            after = words[words.index("-") + 1:]
            ours = (kind == 1 and after[0] == "cgroup" and "memory" in after[2].split(",")) or \
                (kind == 2 and after[0] == "cgroup2")
            if kind in paths and ours and words[3] == "/":
                folder = words[4] + paths[kind].rstrip("/")
                limit = "memory.limit_in_bytes" if kind == 1 else "memory.max"
                if os.path.exists(os.path.join(folder, limit)) or kind == 1:
                    return folder, kind
    return None


class Input:
    PROGRAM = None

    def setUp(self):
        require_program(self, self.PROGRAM)
        self.folder = tempfile.mkdtemp(prefix="vuer-stdin-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.program = shlex.quote(os.path.abspath(self.PROGRAM))
        with open(os.path.join(self.folder, "notes.txt"), "w") as f:
            f.write("the notes\nsecond line\n")

    def shell(self, command, env=None, wait_for="Looking at: "):
        """Runs a shell command line in a pane of 80x25 ({vuer} is the
        program) and waits for the text."""
        run = TmuxProgram(shutil.which("bash"), ["-c", command.format(vuer=self.program)],
                          cwd=self.folder, width=80, height=25, env=env)
        self.addCleanup(run.close)
        run.start()
        if wait_for:
            run.wait_for_text(wait_for, timeout=10)
        return run

    def quit(self, run):
        run.send_keys("q")
        self.assertEqual(run.wait_exit(timeout=10), 0)
        self.assertEqual(run.stty_before(), run.stty_after())

    def test_a_pipe_and_no_name(self):
        run = self.shell("printf 'alpha\\nbeta\\n' | {vuer}")
        rows = run.rows()
        self.assertEqual(rows[:3], ["alpha", "beta", ""])
        self.assertEqual(rows[24], "-- Looking at: (stdin)  100% --")
        self.quit(run)

    def test_a_long_pipe_is_a_file_like_any_other(self):
        run = self.shell("seq 100000 | {vuer}")
        run.send_keys("e")
        rows = run.wait_until(lambda r: "100%" in r[24], what="the end")
        self.assertEqual(rows[0], "99977")
        self.assertEqual(rows[23], "100000")
        run.send_keys("Home")
        rows = run.wait_until(lambda r: r[0] == "1", what="the top")
        self.assertEqual(rows[24], "-- Looking at: (stdin)    1% --")
        self.quit(run)

    def test_the_name_dash_among_other_names(self):
        run = self.shell("{vuer} - notes.txt < notes.txt")
        self.assertEqual(run.row(1), "the notes")
        self.assertEqual(run.row(25), "-- Looking at: (stdin)  100% --")
        run.send_keys("n")
        run.wait_until(lambda r: "Next File: notes.txt" in r[24], what="the offer")
        run.send_keys("y")
        run.wait_until(lambda r: "Looking at: notes.txt" in r[24], what="notes.txt")
        # Back to standard input: the same bytes, read once.
        run.send_keys("f")
        run.wait_until(lambda r: r[24].startswith("New File:"), what="the prompt")
        run.type_text("-")
        run.send_keys("Enter")
        rows = run.wait_until(lambda r: "Looking at: (stdin)  100%" in r[24],
                              what="standard input again, by its name")
        self.assertEqual(rows[:2], ["the notes", "second line"])
        self.quit(run)

    def test_input_that_goes_on_is_stopped_by_a_key(self):
        run = self.shell("yes | {vuer}", wait_for="Press Any Key to Stop")
        self.assertRegex(run.row(25), r"^-- Reading the File: \d+ [KM]B   Press Any Key to Stop --$")
        run.send_keys("x")
        rows = run.wait_until(lambda r: "Looking at: (stdin)" in r[24], what="what came")
        self.assertEqual(rows[:24], ["y"] * 24)
        run.send_keys("Space")
        rows = run.wait_until(lambda r: "Looking at: (stdin)    1%" in r[24], what="a page on")
        self.quit(run)

    def test_input_that_gives_nothing_is_stopped_then_quit(self):
        fifo = os.path.join(self.folder, "fifo")
        os.mkfifo(fifo)
        writer = os.open(fifo, os.O_RDWR)  # held open: the input never ends
        self.addCleanup(os.close, writer)
        run = self.shell("{vuer} < fifo",
                         wait_for="-- Reading the File: 0 Bytes   Press Any Key to Stop --")
        run.send_keys("q")
        rows = run.wait_until(lambda r: "Looking at: (stdin)" in r[24], what="the empty file")
        self.assertEqual(rows[:24], [""] * 24)
        self.assertFalse(run.exited(), "the key that stops the reading is no command")
        self.quit(run)

    def test_the_key_that_stops_the_reading_only_stops_it(self):
        # The amount is in bytes below a kilobyte; Space stops the reading
        # and the first page shows, not the page after it.
        run = self.shell("(seq 1 30; sleep 5; seq 31 100) | {vuer}",
                         wait_for="-- Reading the File: 81 Bytes   Press Any Key to Stop --")
        run.send_keys("Space")
        rows = run.wait_until(lambda r: "Looking at: (stdin)" in r[24], what="what came")
        self.assertEqual(rows[0], "1")
        self.assertEqual(rows[23], "24")
        self.assertEqual(rows[24], "-- Looking at: (stdin)   79% --")
        run.send_keys("Space")
        rows = run.wait_until(lambda r: "100%" in r[24], what="the next page")
        self.assertEqual(rows[:6], ["25", "26", "27", "28", "29", "30"])
        self.quit(run)

    def memory_cgroup(self, mebibytes):
        """A memory cgroup of its own below this process's, limited to so
        many MiB; the file to write a process id into to move it there."""
        found = own_memory_cgroup()
        if found is None:
            self.skipTest("no memory cgroup is mounted")
        parent, kind = found
        folder = tempfile.mkdtemp(prefix="vuer-e2e-", dir="/tmp")
        os.rmdir(folder)
        folder = os.path.join(parent, os.path.basename(folder))
        limit = "memory.limit_in_bytes" if kind == 1 else "memory.max"
        try:
            os.mkdir(folder)
        except OSError as error:
            self.skipTest("no memory cgroup can be made here: %s" % error)
        self.addCleanup(self.remove_cgroup, folder)
        try:
            with open(os.path.join(folder, limit), "w") as f:
                f.write(str(mebibytes << 20))
        except OSError as error:
            self.skipTest("the memory cgroup takes no limit here: %s" % error)
        return os.path.join(folder, "cgroup.procs")

    def remove_cgroup(self, folder):
        # Its processes are gone once the pane is; the cgroup empties soon after.
        deadline = time.monotonic() + 10
        while True:
            try:
                os.rmdir(folder)
                return
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)

    def test_an_endless_pipe_stops_well_short_of_the_memory_cgroups_limit(self):
        procs = self.memory_cgroup(200)
        run = self.shell("echo $$ > %s && yes | {vuer}" % shlex.quote(procs),
                         wait_for="Looking at: (stdin)")
        self.assertEqual(run.rows()[:24], ["y"] * 24)
        run.send_keys("e")
        rows = run.wait_until(lambda r: "100%" in r[24], timeout=10, what="the end of what came")
        self.assertEqual(rows[23], "y")
        self.quit(run)

    def test_standard_input_from_the_terminal_is_not_opened(self):
        run = self.shell("{vuer} -", wait_for=None)
        self.assertEqual(run.wait_exit(timeout=10), 1)
        self.assertIn("Cannot Open -", run.rows())

    def test_the_pager_of_git(self):
        if shutil.which("git") is None:
            skip_for_want_of(self, "git is not installed")
        env = {"HOME": self.folder, "GIT_CONFIG_NOSYSTEM": "1"}
        commands = [["git", "init", "-q"], ["git", "config", "user.name", "A Writer"],
                    ["git", "config", "user.email", "writer@example.org"]]
        commands += [["git", "commit", "-q", "--allow-empty", "-m", "change %d" % n]
                     for n in range(1, 31)]
        for command in commands:
            subprocess.run(command, cwd=self.folder, env=dict(os.environ, **env), check=True)
        run = self.shell("git -c color.pager=false -c core.pager={vuer} log", env=env)
        rows = run.rows()
        self.assertTrue(rows[0].startswith("commit "), rows[0])
        self.assertEqual(rows[1], "Author: A Writer <writer@example.org>")
        self.assertEqual(rows[4], "    change 30")
        self.assertTrue(rows[24].startswith("-- Looking at: (stdin) "), rows[24])
        run.send_keys("e")
        rows = run.wait_until(lambda r: "100%" in r[24], what="the end")
        self.assertEqual(rows[23], "    change 1")
        self.quit(run)

    def test_the_pager_of_man_through_col(self):
        if subprocess.run(["man", "-w", "ls"], capture_output=True).returncode != 0:
            skip_for_want_of(self, "man or its page of ls is not installed")
        env = {"MANPAGER": "sh -c 'col -bx | %s'" % self.program, "MANWIDTH": "80"}
        run = self.shell("man -E ascii ls", env=env)
        rows = run.rows()
        self.assertTrue(rows[0].startswith("LS(1)"), rows[0])
        self.assertIn("       ls - list directory contents", rows)
        self.assertNotIn("\b", "".join(rows))
        self.quit(run)


@skip_unless_tmux
class InputIbm(Input, unittest.TestCase):
    PROGRAM = os.environ.get("VUER_IBM")


@skip_unless_tmux
class InputZ100(Input, unittest.TestCase):
    PROGRAM = os.environ.get("VUER_Z100")


if __name__ == "__main__":
    unittest.main()
