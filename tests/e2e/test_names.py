"""Both programs and the names a user gives them, in a real terminal: the
words of the command line, names in their DOS forms (drive C:, backslashes,
any letter case, the DOS names made for long names) from the command line,
New File and Next File, the listing of a folder as a DOS drive shows it,
long host names, files that report no size or whose reads would wait, and a
listing that runs out of memory."""

import os
import shlex
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_harness import (TmuxProgram, require_program, skip_for_want_of,  # noqa: E402
                          skip_unless_tmux)

LONG = "averylongname.text"


def sanitized(program):
    """True for a build under AddressSanitizer, which cannot run with a small
    address-space limit."""
    with open(program, "rb") as f:
        return b"__asan_init" in f.read()


class Names:
    PROGRAM = None

    def setUp(self):
        require_program(self, self.PROGRAM)
        self.folder = tempfile.mkdtemp(prefix="vuer-names-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        # mixed/: B.C  NOEXT  SUB1/  averylongname.text  short.txt  subdir2/
        #         with space.txt  two.dots.txt
        os.mkdir(self.path("mixed"))
        for folder in ("SUB1", "subdir2"):
            os.mkdir(self.path("mixed", folder))
        for name in ("B.C", "NOEXT", LONG, "short.txt", "with space.txt", "two.dots.txt"):
            self.write(os.path.join("mixed", name), "this is %s\r\n" % name)

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def write(self, name, text):
        with open(self.path(name), "w") as f:
            f.write(text)

    def start(self, *args, wait_for="Looking at: ", limit=None):
        program, words = self.PROGRAM, list(args)
        if limit:
            # The program in place of a shell that has set the limit.
            program = shutil.which("bash")
            words = ["-c", "%s && exec %s" % (limit, " ".join(
                shlex.quote(w) for w in [os.path.abspath(self.PROGRAM), *args]))]
        run = TmuxProgram(program, words, cwd=self.folder, width=100, height=30)
        self.addCleanup(run.close)
        run.start()
        if wait_for:
            run.wait_for_text(wait_for, timeout=10)
        return run

    def press(self, run, key, until, what=None):
        run.send_keys(key)
        return run.wait_until(until, timeout=10, what=what or key)

    def open_typed(self, run, name, until):
        self.press(run, "f", lambda r: r[24].startswith("New File:"))
        run.type_text(name)
        return self.press(run, "Enter", until, what="the file " + name)

    def listing(self, run, pattern):
        """The rows of the listing of a typed pattern, then back to the page."""
        self.press(run, "d", lambda r: r[24].startswith("Directory Specification:"))
        run.type_text(pattern)
        rows = self.press(run, "Enter", lambda r: "Press Any Key to Continue" in r[24],
                          what="the listing of " + pattern)
        page = [r for r in rows[:24] if r]
        run.send_keys("x")
        run.wait_until(lambda r: "Looking at: " in r[24], what="the page after the listing")
        return page

    def quit(self, run):
        run.send_keys("q")
        self.assertEqual(run.wait_exit(timeout=10), 0)
        self.assertEqual(run.stty_before(), run.stty_after())

    def test_words_of_the_command_line(self):
        # Empty words and words of blanks are no arguments: the usage shows.
        for args in ([""], ["  ", ""]):
            with self.subTest(args=args):
                run = self.start(*args, wait_for=None)
                self.assertEqual(run.wait_exit(timeout=10), 0)
                rows = run.rows()
                self.assertTrue(any(r.startswith("Usage: ") for r in rows), rows)
                self.assertFalse(any("Cannot Open" in r for r in rows), rows)
                run.close()
        # Blanks around a word go; blanks inside it are part of the name.
        run = self.start("", "  mixed/with space.txt  ", " mixed/B.C")
        self.assertEqual(run.row(1), "this is with space.txt")
        self.press(run, "n", lambda r: "Next File: mixed/B.C   (Y/N)" in r[24])
        self.press(run, "y", lambda r: r[0] == "this is B.C")
        self.quit(run)

    def test_names_open_in_their_dos_forms(self):
        run = self.start("mixed\\B.C", "C:MIXED/SHORT.TXT", "mixed\\AVERYL~1.TEX")
        self.assertEqual(run.row(1), "this is B.C")
        self.assertTrue(run.row(25).startswith("-- Looking at: mixed\\B.C "), run.row(25))
        for name in ("short.txt", LONG):
            self.press(run, "n", lambda r: "Next File: " in r[24])
            self.press(run, "y", lambda r, n=name: r[0] == "this is " + n)
        for typed, name in (("C:mixed/B.C", "B.C"), ("mixed\\WITHSP~1.TXT", "with space.txt"),
                            ("c:\\" + self.folder[1:] + "\\MIXED\\TWODOT~1.TXT", "two.dots.txt"),
                            ("mixed\\" + LONG.upper(), LONG)):
            with self.subTest(typed=typed):
                self.open_typed(run, typed, lambda r, n=name: r[0] == "this is " + n)
        # Other drives and names that match nothing are refused.
        for typed in ("D:mixed\\B.C", "mixed\\AVERYL~2.TEX", "mixed"):
            with self.subTest(typed=typed):
                rows = self.open_typed(run, typed, lambda r, t=typed: ("Cannot Open " + t) in r[24])
                self.assertEqual(rows[0], "this is " + LONG)
        self.quit(run)

    def test_a_folder_listed_as_a_dos_drive_shows_it(self):
        self.write(os.path.join("mixed", "x" * 90 + ".markdown"), "long\n")
        run = self.start("mixed/B.C")
        cases = [
            ("mixed\\*.", [".", "..", "NOEXT", "SUB1", "subdir2"]),
            ("mixed\\NOEXT.", ["NOEXT"]),
            ("mixed/*.TEX", ["AVERYL~1.TEX"]),
            ("MIXED\\*.TXT", ["short.txt", "TWODOT~1.TXT", "WITHSP~1.TXT"]),
            ("mixed\\????????.???", [".", "..", "B.C", "NOEXT", "SUB1", "AVERYL~1.TEX", "short.txt",
                                     "subdir2", "TWODOT~1.TXT", "WITHSP~1.TXT", "XXXXXX~1.MAR"]),
        ]
        for pattern, names in cases:
            with self.subTest(pattern=pattern):
                page = self.listing(run, pattern)
                shown = [n for row in page for n in row.split()]
                self.assertEqual(shown, names)
                # Five names to a row, each in a column of 16, within 80.
                self.assertLessEqual(max(len(r) for r in page), 80)
                if len(names) > 5:
                    self.assertEqual(page[0].split(), names[:5])
        # The Linux root is the drive's root: no "." and no "..".
        shown = [n for row in self.listing(run, "C:\\") for n in row.split()]
        self.assertIn("tmp", shown)
        self.assertFalse({".", ".."} & set(shown), shown)
        self.quit(run)

    def test_names_dos_keeps_no_character_of_are_listed_and_open(self):
        os.mkdir(self.path("odd"))
        # A lone ESC, a CJK name with an extension, an emoji.
        names = {"escape": "\x1b", "cjk": "\u6f22\u5b57.txt", "emoji": "\U0001f600"}
        for what, name in names.items():
            with open(self.path("odd", name), "w", encoding="utf-8") as f:
                f.write("this is the %s\n" % what)
        run = self.start("mixed/B.C")
        page = self.listing(run, "odd\\*.*")
        # In the order of the Linux names: ESC sorts before ".".
        self.assertEqual([n for row in page for n in row.split()], ["_~1", ".", "..", "_~1.TXT", "_~2"])
        for typed, what in (("odd\\_~1", "escape"), ("odd\\_~1.TXT", "cjk"), ("odd/_~2", "emoji")):
            with self.subTest(typed=typed):
                self.open_typed(run, typed, lambda r, w=what: r[0] == "this is the " + w)
        self.quit(run)

    def test_a_long_name_opens_its_own_file(self):
        name = "n" * 120 + ".txt"
        self.write(name, "the long one\n")
        self.write(name[:80], "its first 80 characters\n")
        run = self.start(name)
        rows = run.rows()
        self.assertEqual(rows[0], "the long one")
        self.assertTrue(("-- Looking at: " + name).startswith(rows[24]), rows[24])
        # Typed at New File, a name holds 79 characters and opens what it names.
        rows = self.open_typed(run, name, lambda r: "Cannot Open " in r[24])
        self.assertEqual(rows[0], "the long one")
        self.quit(run)

    def test_a_file_that_reports_no_size_shows_its_bytes(self):
        if not os.path.exists("/proc/cpuinfo") or os.stat("/proc/cpuinfo").st_size != 0:
            skip_for_want_of(self, "no /proc/cpuinfo reporting size 0")
        with open("/proc/cpuinfo") as f:
            first = f.readline().rstrip("\n").expandtabs(8)
        run = self.start("/proc/cpuinfo")
        rows = run.rows()
        self.assertEqual(rows[0], first.rstrip())
        self.assertTrue(rows[24].startswith("-- Looking at: /proc/cpuinfo "), rows[24])
        self.quit(run)

    def test_a_file_whose_reads_would_wait(self):
        # The kernel's message queue: a regular file of size 0 whose read
        # waits until a message comes. Viewing it takes the messages waiting
        # there, as any reader of it does; with none, the file is empty.
        try:
            os.close(os.open("/proc/kmsg", os.O_RDONLY | os.O_NONBLOCK))
        except OSError:
            skip_for_want_of(self, "/proc/kmsg cannot be read here")
        self.write("after.txt", "after\n")
        run = self.start("/proc/kmsg", "after.txt")
        self.assertTrue(run.row(25).startswith("-- Looking at: /proc/kmsg "), run.row(25))
        self.press(run, "n", lambda r: "Next File: after.txt" in r[24])
        self.press(run, "y", lambda r: r[0] == "after")
        self.quit(run)

    def test_a_listing_that_runs_out_of_memory_ends_and_the_viewer_goes_on(self):
        if sanitized(self.PROGRAM):
            self.skipTest("a sanitizer build needs more address space")
        os.mkdir(self.path("many"))
        for n in range(20000):
            open(self.path("many", "n" * 120 + "%05d.txt" % n), "w").close()
        self.write("view.txt", "still here\n")
        run = self.start("view.txt", limit="ulimit -v 12000")
        self.press(run, "d", lambda r: r[24].startswith("Directory Specification:"))
        run.type_text("many\\*.*")
        rows = self.press(run, "Enter", lambda r: "Press Any Key" in r[24] or "No File(s)" in r[24],
                          what="the listing to end")
        run.send_keys("x")
        while "Press Any Key for More" in rows[24]:
            rows = run.wait_until(lambda r: "Press Any Key" in r[24] or "Looking at" in r[24])
            run.send_keys("x")
        rows = run.wait_until(lambda r: r[0] == "still here" and "Looking at: view.txt" in r[24],
                              what="the page again")
        self.quit(run)

    def without_proc(self, command):
        """Runs a shell command line ({vuer} is the program) where /proc is
        not mounted: in a mount namespace of its own."""
        if shutil.which("unshare") is None:
            self.skipTest("unshare is not installed")
        line = command.format(vuer=shlex.quote(os.path.abspath(self.PROGRAM)))
        if sanitized(self.PROGRAM):
            self.skipTest("a sanitizer build reads its options and ends its leak check in /proc")
        inner = "umount -l /proc || exit 77; %s" % line
        run = TmuxProgram(shutil.which("unshare"), ["-m", "--propagation", "private", "sh", "-c",
                                                    inner], cwd=self.folder, width=100, height=30)
        self.addCleanup(run.close)
        return run.start()

    def test_without_proc_the_user_is_told_once_why_no_file_opens(self):
        told = "no file can be opened without /proc"
        run = self.without_proc("{vuer} mixed/short.txt mixed/B.C")
        status = run.wait_exit(timeout=10)
        if status == 77 or (status == 1 and any("unshare" in r for r in run.rows())):
            self.skipTest("no mount namespace of its own can be made here")
        rows = run.rows()
        self.assertEqual(status, 1, rows)
        self.assertEqual(sum(told in r for r in rows), 1, rows)
        self.assertIn("Cannot Open mixed/short.txt", rows)
        self.assertIn("Cannot Open mixed/B.C", rows)
        run.close()
        # First told while the screen is shown: said once it is given back.
        run = self.without_proc("printf 'piped\\nand more\\n' | {vuer}")
        run.wait_for_text("Looking at: (stdin)", timeout=10)
        rows = self.open_typed(run, "mixed/short.txt", lambda r: "Cannot Open" in r[24])
        self.assertEqual(rows[0], "piped")
        self.assertEqual(rows[24], "-- Cannot Open mixed/short.txt --")
        self.assertFalse(any(told in r for r in rows), rows)
        self.quit(run)
        rows = run.rows()
        self.assertEqual(sum(told in r for r in rows), 1, rows)
        # After the page left on the normal screen (its top row gone with the
        # quit's new line).
        self.assertLess(rows.index("and more"), next(n for n, r in enumerate(rows) if told in r))


@skip_unless_tmux
class NamesIbm(Names, unittest.TestCase):
    PROGRAM = os.environ.get("VUER_IBM")


@skip_unless_tmux
class NamesZ100(Names, unittest.TestCase):
    PROGRAM = os.environ.get("VUER_Z100")


if __name__ == "__main__":
    unittest.main()
