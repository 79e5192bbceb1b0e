"""vuer-ibm in a real terminal: what it leaves on the screen, and that the
terminal comes back as it was."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import PROMPT, TmuxProgram, skip_unless_tmux  # noqa: E402

PROGRAM = os.environ.get("VUER_IBM", "vuer-ibm")
USAGE = "Usage: Vuer filename1.ext [filename2.ext ...]"


def lines_file(folder, name, count):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        for n in range(1, count + 1):
            f.write("line %02d\n" % n)
    return path


@skip_unless_tmux
class VuerIbm(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vuer-ibm-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def run_in_tmux(self, *args, **options):
        run = TmuxProgram(PROGRAM, args, cwd=self.folder, **options)
        self.addCleanup(run.close)
        return run.start()

    def test_no_argument_prints_the_usage_then_the_prompt(self):
        run = self.run_in_tmux()
        self.assertEqual(run.wait_exit(), 0)
        rows = run.rows()
        self.assertEqual(rows[0], "")
        self.assertTrue(rows[1].startswith("Vuer Version 1.2  "), rows[1])
        self.assertGreater(len(rows[1]), len("Vuer Version 1.2  "), "the notice follows the version")
        self.assertEqual(rows[2], "")
        self.assertEqual(rows[3], USAGE)
        self.assertEqual(rows[4], PROMPT)
        self.assertEqual(run.stty_before(), run.stty_after())

    def test_names_that_do_not_open_are_listed_then_the_prompt(self):
        run = self.run_in_tmux("missing.txt", "also-missing")
        self.assertEqual(run.wait_exit(), 1)  # no file opened
        rows = run.rows()
        at = rows.index("Cannot Open missing.txt")
        self.assertEqual(rows[at + 1], "Cannot Open also-missing")
        self.assertEqual(rows[at + 2], PROMPT)
        self.assertEqual(run.stty_before(), run.stty_after())

    def test_quit_leaves_the_page_above_the_prompt(self):
        lines_file(self.folder, "forty.txt", 40)
        run = self.run_in_tmux("forty.txt")
        run.wait_for_text("Looking at: ")
        rows = run.rows()
        self.assertEqual(rows[0], "line 01")
        self.assertEqual(rows[23], "line 24")
        self.assertIn("forty.txt", rows[24])
        run.send_keys("q")
        self.assertEqual(run.wait_exit(), 0)
        rows = run.rows()
        # The quit sequence's new line on row 24 scrolled the page by one.
        self.assertEqual(rows[:23], ["line %02d" % n for n in range(2, 25)])
        self.assertEqual(rows[23], PROMPT)
        self.assertEqual(run.stty_before(), run.stty_after())

    def test_control_keys_reach_the_program_without_signals(self):
        lines_file(self.folder, "sixty.txt", 60)
        run = self.run_in_tmux("sixty.txt")
        run.wait_for_text("Looking at: ")
        run.send_keys("C-c")  # the next screen, not an interrupt
        run.wait_until(lambda rows: rows[0] == "line 25", what="the next screen")
        run.send_keys("C-z", "C-\\", "Up")
        run.wait_until(lambda rows: rows[0] == "line 24", what="one line back")
        self.assertFalse(run.exited())
        run.send_keys("Q")
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(run.stty_before(), run.stty_after())

    def test_a_terminating_signal_gives_the_terminal_back(self):
        lines_file(self.folder, "ten.txt", 10)
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT):
            with self.subTest(signal=sig.name):
                run = self.run_in_tmux("ten.txt")
                run.wait_for_text("Looking at: ")
                os.kill(run.wait_for_pid(), sig)
                self.assertEqual(run.wait_exit(), 128 + sig)
                self.assertEqual(run.stty_before(), run.stty_after())
                run.close()

    def test_a_small_terminal_shows_the_notice_and_survives_resizing(self):
        lines_file(self.folder, "forty.txt", 40)
        run = self.run_in_tmux("forty.txt", width=60, height=20)
        run.wait_for_text("the terminal has 60x20.")
        run.resize(100, 30)
        run.wait_for_text("Looking at: ")
        run.send_keys("Down")
        run.wait_until(lambda rows: rows[0] == "line 02", what="one line on")
        run.send_keys("q")
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(run.stty_before(), run.stty_after())

    def test_viewing_without_a_terminal_is_refused(self):
        lines_file(self.folder, "ten.txt", 10)
        done = subprocess.run([PROGRAM, "ten.txt"], cwd=self.folder, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=10)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, "vuer-ibm: cannot view files without a terminal\n")

    def test_usage_without_a_terminal_goes_to_standard_output(self):
        # Standard input a terminal (else it would be the file to view), the
        # output not one.
        master, terminal = os.openpty()
        try:
            done = subprocess.run([PROGRAM], cwd=self.folder, stdin=terminal,
                                  capture_output=True, text=True, timeout=10)
        finally:
            os.close(terminal)
            os.close(master)
        self.assertEqual(done.returncode, 0)
        lines = done.stdout.split("\n")
        self.assertEqual(lines[0], "")
        self.assertEqual(lines[3], USAGE)
        # With no name and standard input no terminal, standard input is the
        # file: it cannot be viewed without a terminal.
        done = subprocess.run([PROGRAM], cwd=self.folder, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=10)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr, "vuer-ibm: cannot view files without a terminal\n")


if __name__ == "__main__":
    unittest.main()
