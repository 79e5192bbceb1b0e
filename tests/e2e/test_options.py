"""The options of both programs on Linux, taken before the names as Linux
programs take them: -h/--help and -V/--version answer on standard output
without a terminal, -u/--utf-8 chooses the UTF-8 reading, an unknown option
is refused with status 2; "--" ends the options, so a file called --help can
be viewed. And the exit status: 0 for the usage, the options and Quit, 1 when
no named file opens or the lines the program leaves cannot be written."""

import os
import pty
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import TmuxProgram, require_program, skip_unless_tmux  # noqa: E402

VERSION_LINE = "Vuer Version 1.2  Copyright (C) 2026 The Vuer authors"
USAGE = "Usage: Vuer filename1.ext [filename2.ext ...]"


class Options:
    PROGRAM = None
    NAME = None

    def setUp(self):
        require_program(self, self.PROGRAM)
        self.folder = tempfile.mkdtemp(prefix="vuer-options-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def run_plain(self, *args, stdout=subprocess.PIPE):
        """Runs the program without a terminal to show a screen on: no TERM,
        standard output and error pipes (or stdout as given). Standard input
        is a terminal of its own, as at a shell prompt, so that no name means
        no name rather than a file coming through standard input."""
        environment = {k: v for k, v in os.environ.items() if k != "TERM"}
        keyboard, terminal = pty.openpty()
        try:
            return subprocess.run([self.PROGRAM, *args], cwd=self.folder, env=environment,
                                  stdin=terminal, stdout=stdout, stderr=subprocess.PIPE,
                                  text=True, timeout=10)
        finally:
            os.close(keyboard)
            os.close(terminal)

    def test_help_and_version_answer_without_a_terminal(self):
        for args in (["--help"], ["-h"], ["-uh"], ["-u", "--help", "x.txt"], ["--help", "--bogus"]):
            with self.subTest(args=args):
                done = self.run_plain(*args)
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                lines = done.stdout.splitlines()
                self.assertEqual(lines[0], "Usage: %s [OPTION]... [FILE]..." % self.NAME)
                for option in ("-u, --utf-8", "-h, --help", "-V, --version", "--  "):
                    self.assertTrue(any(line.lstrip().startswith(option) for line in lines),
                                    option)
                self.assertIn("man %s" % self.NAME, done.stdout)
                self.assertNotIn("\x1b", done.stdout)

        for args in (["--version"], ["-V"], ["-uV", "x.txt"]):
            with self.subTest(args=args):
                done = self.run_plain(*args)
                self.assertEqual((done.returncode, done.stdout, done.stderr),
                                 (0, VERSION_LINE + "\n", ""))

    def test_the_usage_names_the_program_as_it_was_called(self):
        link = os.path.join(self.folder, "pager")
        os.symlink(os.path.abspath(self.PROGRAM), link)
        done = subprocess.run([link, "--help"], stdout=subprocess.PIPE, text=True, timeout=10)
        self.assertEqual(done.returncode, 0)
        self.assertTrue(done.stdout.startswith("Usage: pager [OPTION]... [FILE]...\n"))
        self.assertIn("man pager", done.stdout)

    def test_an_unknown_option_is_refused(self):
        # Named on standard error as given (its controls shown as escapes),
        # pointing to --help; nothing is viewed or written to standard output.
        for args, named in [
            (["--bogus"], "--bogus"),
            (["-x"], "-x"),
            (["-ux", "x.txt"], "-x"),
            (["--utf-8=yes"], "--utf-8=yes"),
            (["--HELP"], "--HELP"),
            (["-u", "--bogus", "x.txt"], "--bogus"),
            (["--\x1b[31m"], "--\\e[31m"),
        ]:
            with self.subTest(args=args):
                done = self.run_plain(*args)
                self.assertEqual((done.returncode, done.stdout), (2, ""))
                self.assertEqual(done.stderr,
                                 "%s: unknown option '%s'\nTry '%s --help' for more information.\n"
                                 % (self.NAME, named, self.NAME))

    def test_words_after_the_first_name_or_a_double_dash_are_names(self):
        # The options end at the first name, at "-" and after "--": any word
        # after them is a name, whatever it begins with.
        for args, names in [
            (["x.txt", "--version"], ["x.txt", "--version"]),
            (["x.txt", "-u", "--bogus"], ["x.txt", "-u", "--bogus"]),
            (["-u", "x.txt", "-h"], ["x.txt", "-h"]),
            (["--", "--help"], ["--help"]),
            (["-u", "--", "-u"], ["-u"]),
            (["--", "--"], ["--"]),
        ]:
            with self.subTest(args=args):
                done = self.run_plain(*args)
                self.assertEqual(done.returncode, 1)  # no file opened
                self.assertEqual([line for line in done.stdout.splitlines() if line],
                                 ["Cannot Open %s" % name for name in names])
                self.assertEqual(done.stderr, "")
                self.assertNotIn(VERSION_LINE, done.stdout)

    def test_options_without_names_show_the_usage_screen(self):
        # With no name left the system's own usage screen shows, as with no
        # word at all.
        for args in (["--"], ["-u"], ["--utf-8", "--"]):
            with self.subTest(args=args):
                done = self.run_plain(*args)
                self.assertEqual(done.returncode, 0)
                self.assertEqual([line for line in done.stdout.splitlines() if line],
                                 [VERSION_LINE, USAGE])

    def test_lines_that_cannot_be_written_fail_the_run(self):
        # /dev/full refuses every write: the usage, the version and the
        # "Cannot Open " lines are lost, and the status says so.
        for args in ([], ["--help"], ["--version"], ["missing.txt"]):
            with self.subTest(args=args):
                with open("/dev/full", "w") as full:
                    done = self.run_plain(*args, stdout=full)
                self.assertEqual(done.returncode, 1)
        # A terminal open only for reading refuses them too; to a terminal
        # each line is written as it ends, so the last flush has nothing left
        # and only the stream's error tells.
        for args in (["--help"], ["--version"]):
            with self.subTest(args=args, stdout="a terminal that takes no writes"):
                keyboard, terminal = pty.openpty()
                unwritable = os.open(os.ttyname(terminal), os.O_RDONLY | os.O_NOCTTY)
                try:
                    done = self.run_plain(*args, stdout=unwritable)
                finally:
                    for fd in (unwritable, terminal, keyboard):
                        os.close(fd)
                self.assertEqual(done.returncode, 1)

    @skip_unless_tmux
    def test_double_dash_views_a_file_called_help(self):
        with open(os.path.join(self.folder, "--help"), "w") as f:
            f.write("not the usage\n")
        run = TmuxProgram(self.PROGRAM, ["--", "--help"], cwd=self.folder)
        self.addCleanup(run.close)
        run.start()
        run.wait_for_text("Looking at: ")
        self.assertEqual(run.row(1).rstrip(), "not the usage")
        self.assertIn("-- Looking at: --help  100% --", run.row(25))
        run.send_keys("q")
        self.assertEqual(run.wait_exit(), 0)
        self.assertEqual(run.stty_before(), run.stty_after())


class IbmOptions(Options, unittest.TestCase):
    PROGRAM = os.environ.get("VUER_IBM")
    NAME = "vuer-ibm"


class Z100Options(Options, unittest.TestCase):
    PROGRAM = os.environ.get("VUER_Z100")
    NAME = "vuer-z100"


if __name__ == "__main__":
    unittest.main()
